/*
 * Lets the user change opcodes across many regions at once, from a page for key spread and
 * velocities and a page for a chosen opcode and action. The Advanced page keeps its state in
 * Action, Scope, SpreadDirection, Value and Def; the handlers change these and then call
 * UpdateDescription, which brings the panels, the value edit and the sentence into line. Both
 * Apply handlers check their input first, then commit the open cell, and run the document's
 * ApplyTool inside one undo group. The main window supplies the opcode list through ListOpcodes,
 * and the selection is looked at anew whenever this window is activated.
 */
#include "app/ToolsForm.h"

#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/ValueCodec.h"
#include "platform/core/Dialogs.h"
#include "platform/core/ObjectHolder.h"
#include "platform/core/StringList.h"
#include "platform/core/Text.h"
#include "platform/qt/ComboItems.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TTools* Tools = nullptr;

namespace {

enum class Picture { Set, Add, Multiply, Random, Spread, Left, Centre, Right, Selected, All };

// The speed buttons' small pictures, drawn in code.
QIcon DrawPicture(Picture which) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x30, 0x80), 2, Qt::SolidLine, Qt::RoundCap));
    // Draws an arrow head at tip; dx is 1 to point right and -1 to point left. For tip (14, 8) and
    // dx 1 the two strokes run back to (10, 4) and (10, 12).
    const auto arrow = [&p](QPointF tip, qreal dx) {
        p.drawLine(tip, tip + QPointF(-dx * 4, -4));
        p.drawLine(tip, tip + QPointF(-dx * 4, 4));
    };
    switch (which) {
    case Picture::Set:
        p.drawLine(3, 6, 13, 6);
        p.drawLine(3, 10, 13, 10);
        break;
    case Picture::Add:
        p.drawLine(3, 8, 13, 8);
        p.drawLine(8, 3, 8, 13);
        break;
    case Picture::Multiply:
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case Picture::Random:
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
        // The brush is set after the outline is drawn, so the frame stays hollow and the dots are
        // filled.
        p.setBrush(p.pen().color());
        for (QPointF dot : {QPointF(5, 5), QPointF(8, 8), QPointF(11, 11)})
            p.drawEllipse(dot, 1, 1);
        break;
    case Picture::Spread:
        p.drawLine(2, 8, 14, 8);
        arrow({2, 8}, -1);
        arrow({14, 8}, 1);
        break;
    case Picture::Left:
        p.drawLine(3, 8, 13, 8);
        arrow({3, 8}, -1);
        break;
    case Picture::Centre:
        p.drawLine(2, 8, 14, 8);
        arrow({2, 8}, -1);
        arrow({14, 8}, 1);
        p.drawLine(8, 4, 8, 12);
        break;
    case Picture::Right:
        p.drawLine(3, 8, 13, 8);
        arrow({13, 8}, 1);
        break;
    case Picture::Selected:
    case Picture::All:
        for (int row = 0; row < 3; ++row) {
            // Three bars stand for regions, with tops at 2.5, 7 and 11.5. "Selected" fills the
            // middle one, "All" fills the three.
            const bool on = which == Picture::All || row == 1;
            p.setBrush(on ? p.pen().color() : QColor(Qt::transparent));
            p.drawRect(QRectF(3, 2.5 + row * 4.5, 10, 2));
        }
        break;
    }
    return QIcon(pixmap);
}

// The tag becomes the button's id in the group, and idClicked passes that id to the handler, which
// stores it directly. It must therefore be a value that UpdateDescription and the Apply handler
// know.
QToolButton* SpeedButton(QWidget* parent, const char* caption, Picture picture, QButtonGroup* group,
                         int tag) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(button->text());
    button->setIcon(DrawPicture(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    group->addButton(button, tag);
    return button;
}

QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

bool IsEsc(const QKeyEvent* event) {
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

bool IsNoteName(const std::string& text) {
    return NoteNames.IndexOf(text) >= 0;
}

// A velocity may be typed as a note name; the opcodes take its number.
std::string VelocityText(const std::string& text) {
    // Empty text stays empty, which OkClick takes as "leave this velocity alone". A name that is
    // not in the list is returned unchanged too.
    if (text.empty() || IsNumber(text))
        return text;
    const int index = NoteNames.IndexOf(text);
    // The position in the list is the number, wrapped into 0 to 127: index 60 gives "60" and index
    // 130 gives "2".
    return index < 0 ? text : std::to_string(index % 128);
}

} // namespace

TTools::TTools(MainWindowLink* main, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Main(main) {
    setWindowTitle(QStringLiteral("Region Tools"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    CreateSamplesPage();
    CreateAdvancedPage();

    PopupMenu1 = new QMenu(this);
    Esc1 = PopupMenu1->addAction(QStringLiteral("Esc"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the window itself, the action can be reached by its shortcut without the popup menu
    // being open.
    addAction(Esc1);
    connect(Esc1, &QAction::triggered, this, &TTools::Esc1Click);
}

TTools::~TTools() = default;

void TTools::CreateSamplesPage() {
    Samples = new QWidget;
    auto* column = new QVBoxLayout(Samples);
    SingleKey = new QRadioButton(QStringLiteral("Leave unchanged"), Samples);
    SpreadDownward = new QRadioButton(QStringLiteral("Spread to lower keys"), Samples);
    SpreadOutward = new QRadioButton(QStringLiteral("Spread to closest keys"), Samples);
    SpreadUpward = new QRadioButton(QStringLiteral("Spread to higher keys"), Samples);
    SpreadOutward->setChecked(true);
    for (QRadioButton* button : {SingleKey, SpreadDownward, SpreadOutward, SpreadUpward})
        column->addWidget(button);

    auto* velocities = new QGridLayout;
    LoVel = new QLineEdit(Samples);
    HiVel = new QLineEdit(Samples);
    velocities->addWidget(Caption("Low velocity", Samples), 0, 0);
    velocities->addWidget(LoVel, 0, 1);
    velocities->addWidget(Caption("High velocity", Samples), 1, 0);
    velocities->addWidget(HiVel, 1, 1);
    column->addLayout(velocities);

    SelectedRegions = new QCheckBox(QStringLiteral("Selected regions only"), Samples);
    SelectedRegions->setChecked(true);
    column->addWidget(SelectedRegions);
    Ok = new QPushButton(QStringLiteral("Apply"), Samples);
    // This window is a plain QWidget, and Qt lets Return press a default button only in a dialog;
    // keyPressEvent does that work here.
    Ok->setDefault(true);
    column->addWidget(Ok, 0, Qt::AlignRight);
    column->addStretch();
    connect(Ok, &QPushButton::clicked, this, &TTools::OkClick);
    PageControl1->addTab(Samples, QStringLiteral("Samples"));
}

void TTools::CreateAdvancedPage() {
    Advanced = new QWidget;
    auto* grid = new QGridLayout(Advanced);

    OpComboBox = new QComboBox(Advanced);
    OpComboBox->setEditable(false);
    grid->addWidget(Caption("Opcode", Advanced), 0, 0);
    grid->addWidget(OpComboBox, 0, 1);
    // Only the user's choice runs the handler, as the refresh chooses items itself.
    connect(OpComboBox, &QComboBox::activated, this, [this] { OpComboBoxChange(); });

    ActionGroup = new QButtonGroup(this);
    ActionGroup->setExclusive(true);
    auto* actions = new QHBoxLayout;
    Set = SpeedButton(Advanced, "Set", Picture::Set, ActionGroup, SetTag);
    Add = SpeedButton(Advanced, "Add", Picture::Add, ActionGroup, AddTag);
    Multiply = SpeedButton(Advanced, "Multiply", Picture::Multiply, ActionGroup, MultiplyTag);
    Random = SpeedButton(Advanced, "Random", Picture::Random, ActionGroup, RandomTag);
    Spread = SpeedButton(Advanced, "Spread", Picture::Spread, ActionGroup, SpreadTag);
    for (QToolButton* button : {Set, Add, Multiply, Random, Spread})
        actions->addWidget(button);
    actions->addStretch();
    Set->setChecked(true);
    grid->addWidget(Caption("Action", Advanced), 1, 0);
    grid->addLayout(actions, 1, 1);
    // idClicked reports the user's clicks and not setChecked. Code that changes the action must
    // therefore call SetClick as well as check the button, as OpComboBoxChange does.
    connect(ActionGroup, &QButtonGroup::idClicked, this, &TTools::SetClick);

    // Three panels in one place, one shown at a time.
    ValuePanel = new QWidget(Advanced);
    auto* valueRow = new QHBoxLayout(ValuePanel);
    valueRow->setContentsMargins(0, 0, 0, 0);
    GroupEdit = new QLineEdit(ValuePanel);
    valueRow->addWidget(Caption("Value", ValuePanel));
    valueRow->addWidget(GroupEdit, 1);
    // Unlike the button signals, textChanged also fires when code sets the text, so
    // UpdateDescription can be entered again through GroupEditChange.
    connect(GroupEdit, &QLineEdit::textChanged, this, &TTools::GroupEditChange);

    SpreadPanel = new QWidget(Advanced);
    auto* spreadRow = new QHBoxLayout(SpreadPanel);
    spreadRow->setContentsMargins(0, 0, 0, 0);
    SpreadGroup = new QButtonGroup(this);
    SpreadGroup->setExclusive(true);
    Spreadl = SpeedButton(SpreadPanel, "Down", Picture::Left, SpreadGroup, Downward);
    Spreadc = SpeedButton(SpreadPanel, "Out", Picture::Centre, SpreadGroup, Outward);
    Spreadr = SpeedButton(SpreadPanel, "Up", Picture::Right, SpreadGroup, Upward);
    Spreadc->setChecked(true);
    spreadRow->addWidget(Caption("Spread", SpreadPanel));
    for (QToolButton* button : {Spreadl, Spreadc, Spreadr})
        spreadRow->addWidget(button);
    spreadRow->addStretch();
    connect(SpreadGroup, &QButtonGroup::idClicked, this, &TTools::SpreadlClick);

    ChoicePanel = new QWidget(Advanced);
    auto* choiceRow = new QHBoxLayout(ChoicePanel);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    Choice = new QComboBox(ChoicePanel);
    Choice->setEditable(false);
    choiceRow->addWidget(Caption("Choice", ChoicePanel));
    choiceRow->addWidget(Choice, 1);
    connect(Choice, &QComboBox::activated, this, [this] { ChoiceChange(); });

    // The panels share one grid cell, so UpdateDescription must keep exactly one of them visible.
    for (QWidget* panel : {ValuePanel, SpreadPanel, ChoicePanel})
        grid->addWidget(panel, 2, 0, 1, 2);
    SpreadPanel->hide();
    ChoicePanel->hide();

    ScopeGroup = new QButtonGroup(this);
    ScopeGroup->setExclusive(true);
    auto* scopes = new QHBoxLayout;
    ApplySel = SpeedButton(Advanced, "Selected", Picture::Selected, ScopeGroup, SelectedScope);
    ApplyAll = SpeedButton(Advanced, "All", Picture::All, ScopeGroup, AllScope);
    ApplySel->setChecked(true);
    scopes->addWidget(ApplySel);
    scopes->addWidget(ApplyAll);
    scopes->addStretch();
    grid->addWidget(Caption("Scope", Advanced), 3, 0);
    grid->addLayout(scopes, 3, 1);
    connect(ScopeGroup, &QButtonGroup::idClicked, this, &TTools::ApplySelClick);

    Doit = new QPushButton(QStringLiteral("Apply"), Advanced);
    Doit->setDefault(true);
    grid->addWidget(Doit, 4, 1, Qt::AlignRight);
    connect(Doit, &QPushButton::clicked, this, &TTools::DoitClick);

    Label1 = new QLabel(Advanced);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    QPalette colours = Label1->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 238));
    Label1->setPalette(colours);
    Label1->setMinimumHeight(Label1->fontMetrics().height() * 3);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(Label1, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    PageControl1->addTab(Advanced, QStringLiteral("Advanced"));
}

// --- window events ---

bool TTools::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsEsc(static_cast<QKeyEvent*>(event))) {
        // The main window's Esc matches here too, and Qt runs no shortcut that two windows
        // share: this window takes the key itself (keyPressEvent).
        event->accept();
        return true;
    }
    // Activation is handled before the base class so that the Apply buttons and the scope are
    // current by the time the user can press anything.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    else if (event->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QWidget::event(event);
}

void TTools::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TTools::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Empties the box but leaves ChoiceShown and Value alone, so FormShow can fill it again from
    // the current list and show the same choice.
    FillChoice(false);
}

void TTools::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

// Return presses the Apply button of the page shown; Esc is the Esc item's.
void TTools::keyPressEvent(QKeyEvent* event) {
    if (IsEsc(event)) {
        Esc1->trigger();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return is used up here even when the page's button is disabled, so it never reaches the
        // base class.
        QPushButton* apply = PageControl1->currentWidget() == Samples ? Ok : Doit;
        if (apply->isEnabled())
            apply->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TTools::FormShow() {
    FillChoice(true);
    UpdateDescription();
}

// Fits the scope controls to the document's selection, which may have changed while another window
// was active. With a selection, the Samples box is ticked again at each activation, whereas the
// Advanced page keeps the scope it had. No document counts as no selection.
void TTools::FormActivate() {
    const SfzInstrument* document = Main ? Main->CurrentDocument() : nullptr;
    if (document && document->AnySelected()) {
        ApplySel->setEnabled(true);
        SelectedRegions->setEnabled(true);
        SelectedRegions->setChecked(true);
    } else {
        ApplySel->setEnabled(false);
        SelectedRegions->setChecked(false);
        SelectedRegions->setEnabled(false);
        // Checking the button from code does not run ApplySelClick, so Scope has to be set by hand
        // on the next line.
        ApplyAll->setChecked(true);
        Scope = AllScope;
    }
    Doit->setEnabled(true);
    Ok->setEnabled(true);
    UpdateDescription();
}

// The Apply buttons stay disabled until FormActivate has looked at the selection again.
void TTools::FormDeactivate() {
    Doit->setEnabled(false);
    Ok->setEnabled(false);
}

void TTools::FormClose() {
    KeepOpen = false;
}

void TTools::Esc1Click() {
    close();
}

// --- the Advanced page ---

void TTools::SetClick(int tag) {
    // While spreading, Value holds a direction word. It is dropped here, before Action is
    // overwritten, or "outward" would turn up as the value of the next action.
    if (Action == SpreadTag)
        Value.clear();
    Action = tag;
    UpdateDescription();
}

void TTools::ApplySelClick(int tag) {
    Scope = tag;
    UpdateDescription();
}

void TTools::SpreadlClick(int tag) {
    SpreadDirection = tag;
    UpdateDescription();
}

void TTools::ChoiceChange() {
    // ChoiceShown remembers the index apart from the box, because the box is emptied whenever the
    // window is hidden.
    ChoiceShown = Choice->currentIndex();
    Value = ChoiceShown < 0 ? std::string() : FromQt(Choice->currentText());
    UpdateDescription();
}

void TTools::GroupEditChange() {
    Value = BlankControls(FromQt(GroupEdit->text())); // a value is one line, as in a cell
    UpdateDescription();
}

// Takes over the chosen opcode and limits the actions to those that fit it. An item without a
// definition leaves Def null, and then no action is ruled out.
void TTools::OpComboBoxChange() {
    const int chosen = OpComboBox->currentIndex();
    if (chosen < 0) {
        OpcodeName.clear();
        Def = nullptr;
    } else {
        OpcodeName = FromQt(OpComboBox->itemText(chosen));
        // The pointer comes out as the void* type that ListOpcodes put in; the two must stay the
        // same for the cast to hold.
        auto* holder = static_cast<ObjectHolder*>(OpComboBox->itemData(chosen).value<void*>());
        Def = holder ? holder->As<SfzParamDef>() : nullptr;
    }
    // Everything is enabled first, so limits set for the previous opcode do not carry over; the
    // two tests below then take away what this one cannot do.
    for (QToolButton* button : {Spread, Add, Multiply, Random})
        button->setEnabled(true);
    // Spreading works on a pair of opcodes, so one without a partner loses that action, and an
    // active Spread falls back to Set.
    if (Def && Def->PairName.empty()) {
        Spread->setEnabled(false);
        if (Action == SpreadTag) {
            SetClick(SetTag);
            Set->setChecked(true);
            Value.clear();
        }
    }
    // A value picked from a list cannot be added to, multiplied or spread, so Set is the one
    // action left.
    if (Def && Def->IsList) {
        for (QToolButton* button : {Spread, Add, Multiply, Random})
            button->setEnabled(false);
        SetClick(SetTag);
        Set->setChecked(true);
        const StringList* list = ChoiceList();
        // a.wav and A.wav are two sample files.
        const int match = !list           ? -1
                          : Def->IsSample ? list->IndexOfExact(Value)
                                          : list->IndexOf(Value);
        // Going from one list opcode to another keeps the value if the new list has it too.
        // Otherwise the first item is taken, so that Value and the box agree; an empty list leaves
        // no value.
        if (match >= 0) {
            ChoiceShown = match;
        } else if (list && list->Count() > 0) {
            ChoiceShown = 0;
            Value = FromQt(ToQt((*list)[0])); // the item's text, as the box shows it
        } else {
            ChoiceShown = -1;
            Value.clear();
        }
    }
    // The box is filled only while the window is visible; FormShow does it otherwise.
    FillChoice(isVisible());
    UpdateDescription();
}

// ListSource points to a pointer that may itself still be null, so both levels are tested before
// List() is used. Null means there is nothing to choose from.
const StringList* TTools::ChoiceList() const {
    return Def && Def->IsList && Def->ListSource && *Def->ListSource ? &Def->List() : nullptr;
}

void TTools::FillChoice(bool shown) {
    const StringList* list = shown ? ChoiceList() : nullptr;
    if (list)
        SetComboItems(*Choice, *list);
    else
        Choice->clear();
    // A remembered index beyond the end of the list selects nothing: index 4 with three items
    // becomes -1.
    Choice->setCurrentIndex(ChoiceShown < Choice->count() ? ChoiceShown : -1);
}

// Brings the visible controls into line with the state. It may run inside itself, because changing
// GroupEdit calls GroupEditChange, which calls it again; the tests on Panel and on the edit's text
// bring that to an end.
void TTools::UpdateDescription() {
    // 0 is the value edit, 1 the spread buttons, 2 the choice box. The list test comes last, so a
    // list opcode shows its box whatever the action is.
    int panel = 0;
    if (Action == SpreadTag)
        panel = 1;
    if (Def && Def->IsList)
        panel = 2;
    ValuePanel->setVisible(panel == 0);
    SpreadPanel->setVisible(panel == 1);
    ChoicePanel->setVisible(panel == 2);
    if (panel != Panel) {
        // Stored before the edit is cleared, so the nested call finds the panel unchanged and does
        // not repeat the reset.
        Panel = panel;
        const StringList* list = ChoiceList();
        ChoiceShown = list && list->Count() > 0 ? 0 : -1;
        Choice->setCurrentIndex(Choice->count() > 0 ? ChoiceShown : -1);
        GroupEdit->clear(); // runs GroupEditChange when the edit held text
    }

    // The direction word is derived from SpreadDirection each time, so nothing left in Value from
    // another action can reach ApplyTool as a direction.
    if (Action == SpreadTag)
        Value = SpreadDirection == Downward ? "downward"
                : SpreadDirection == Upward ? "upward"
                                            : "outward";
    std::string v = " " + Value;
    // An empty value has a meaning for Set alone, namely the opcode's default. The other actions
    // show a gap: Add on volume with every region in scope reads "Add ? to volume in all regions".
    if (Value.empty())
        v = Action == SetTag ? " default value" : "?";
    const std::string s = Scope == SelectedScope ? " in selected regions"
                          : Scope == AllScope    ? " in all regions"
                                                 : "?";
    std::string sentence;
    switch (Action) {
    case SetTag:
        sentence = "Set " + OpcodeName + " to " + v + s;
        break;
    case AddTag:
        sentence = "Add " + v + " to " + OpcodeName + s;
        break;
    case MultiplyTag:
        sentence = "Multiply " + OpcodeName + " by " + v + s;
        break;
    case SpreadTag:
        // Without a def there is no pair name, and no blank for it.
        sentence =
            Def ? "Spread the range " + Def->PairName + " " + v + s : "Spread the range " + v + s;
        break;
    case RandomTag:
        sentence = "Add random between 0 and " + v + " to " + OpcodeName + s;
        break;
    default:
        break;
    }
    Label1->setText(ToQt(sentence));

    const QString text = ToQt(Value);
    // The comparison stops the recursion: setText runs this method again, and by then the texts
    // are equal. It also keeps the cursor in its place while the user types, since setText would
    // move it to the end.
    if (GroupEdit->text() != text)
        GroupEdit->setText(text);
}

// Shows the message, if there are dialogs to show it, and puts the focus on the input to correct.
// The caller must still return by itself.
bool TTools::Refuse(const char* text, QWidget* focus) {
    if (Dialogs* dialogs = Main ? Main->GetDialogs() : nullptr)
        dialogs->Message(DialogKind::Plain, text, DialogButtons::Ok);
    focus->setFocus();
    return false;
}

void TTools::DoitClick() {
    SfzInstrument* document = Main ? Main->CurrentDocument() : nullptr;
    if (!document)
        return;
    // An empty value passes, since Set takes it as the default. Other text that is not a number
    // passes for a sample, for a list opcode, or for a note opcode when it is a known note name.
    // Without a Def there is nothing to check against.
    if (Action != SpreadTag && Def && Def->Kind != "sample" && !Value.empty() && !IsNumber(Value)) {
        if (Def->IsNote && !IsNoteName(Value)) {
            Refuse("Please enter a note or number", GroupEdit);
            return;
        }
        if (!Def->IsNote && !Def->IsList) {
            Refuse("Please enter a number", GroupEdit);
            return;
        }
    }
    // Arithmetic needs a real number, so a note name that passed the test above for a note opcode
    // is refused here.
    if ((Action == AddTag || Action == MultiplyTag || Action == RandomTag) && !IsNumber(Value)) {
        Refuse("Please enter a number", GroupEdit);
        return;
    }
    // Committed before the group opens, so the tool works on what the user typed, and that edit is
    // undone as a step of its own.
    Main->CommitCellEdits();
    // There must be no return between this call and the closing one. Undo meets the closing marker
    // first, which sets GroupMarker to 1, and keeps stepping until the opening marker sets it back
    // to 0; without the closing marker it would take back one change at a time.
    Main->UndoGroup(true);
    document->ApplyTool(Def, Action, Value, Scope == SelectedScope);
    Main->RefreshView();
    Main->UndoGroup(false);
}

// --- the Samples page ---

void TTools::OkClick() {
    SfzInstrument* document = Main ? Main->CurrentDocument() : nullptr;
    if (!document)
        return;
    // Both edits are checked before anything is changed, so a bad high velocity cannot leave a low
    // velocity already applied.
    for (QLineEdit* edit : {LoVel, HiVel}) {
        const std::string text = BlankControls(FromQt(edit->text()));
        if (!text.empty() && !IsNumber(text) && !IsNoteName(text)) {
            Refuse("Please enter a note or number", edit);
            return;
        }
    }
    // "Leave unchanged" gives null, which skips the spread but still lets the velocities be set.
    const char* word = SpreadDownward->isChecked()  ? "downward"
                       : SpreadOutward->isChecked() ? "outward"
                       : SpreadUpward->isChecked()  ? "upward"
                                                    : nullptr;
    const bool selectedOnly = SelectedRegions->isChecked();
    Main->CommitCellEdits();
    Main->UndoGroup(true);
    if (word)
        document->ApplyTool(FindParamDef("lokey"), SpreadTag, word, selectedOnly);
    // A second pass lets both values reach their targets when the old partner value limited
    // the first.
    const std::string lo = VelocityText(BlankControls(FromQt(LoVel->text())));
    const std::string hi = VelocityText(BlankControls(FromQt(HiVel->text())));
    // If the old range is 10 to 40 and the new one 60 to 100, the low value may be held back by 40
    // in the first pass; once the high value is 100, the second pass can set 60. An empty edit is
    // skipped in both passes.
    for (int pass = 0; pass < 2; ++pass)
        for (auto [text, name] : {std::pair{&lo, "lovel"}, std::pair{&hi, "hivel"}})
            if (!text->empty())
                document->ApplyTool(FindParamDef(name), SetTag, *text, selectedOnly);
    Main->RefreshView();
    Main->UndoGroup(false);
    // Closing runs FormClose, which clears KeepOpen, so the flag holds no longer than one opening
    // of the window.
    if (!KeepOpen)
        close();
}

// --- the main window's refresh ---

std::string TTools::ChosenOpcode() const {
    // Empty means that nothing is chosen; given to ListOpcodes as the remembered name, it selects
    // the first item.
    return OpComboBox->currentIndex() < 0 ? std::string() : FromQt(OpComboBox->currentText());
}

void TTools::ListOpcodes(const StringList* names, const std::string& remembered) {
    OpComboBox->clear();
    if (!names)
        return;
    // The items keep bare pointers to the objects of the list, so those objects must outlive the
    // items: OpComboBoxChange follows the pointer at each later choice.
    for (int i = 0; i < names->Count(); ++i)
        OpComboBox->addItem(ToQt((*names)[i]), QVariant::fromValue<void*>(names->Objects(i)));
    // A remembered name that is no longer in the list gives -1, so nothing is selected and the
    // handler below clears Def and OpcodeName.
    OpComboBox->setCurrentIndex(remembered.empty() ? 0 : names->IndexOf(remembered));
    // Called by hand because setCurrentIndex does not send the activated signal; without it, Def
    // would still belong to the previous list.
    OpComboBoxChange();
}
