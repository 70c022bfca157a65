/*
 * Brings the whole editor up for a test and takes it down again. The constructor writes the
 * settings before CreateForms, so that start-up finds them, then waits until the window is exposed
 * and reports itself started. Open loads SFZ text into the current document and rebuilds the view.
 */
#include "tests/helpwin/EditorFixture.h"

#include "app/Application.h"
#include "app/MainForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"

#include <QDesktopServices>
#include <QTest>
#include <QtGlobal>

UrlRecorder::UrlRecorder() {
    for (const char* scheme : {"http", "https", "ftp", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

UrlRecorder::~UrlRecorder() {
    for (const char* scheme : {"http", "https", "ftp", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::Open(const QUrl& url) {
    Opened << url.toString();
}

EditorFixture::EditorFixture() {
    // Without auditioning the start-up asks nothing.
    Config.WriteSettings("audition=No\n");
    CreateForms();
    Form1->resize(900, 620);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(Form1->Started());
}

EditorFixture::~EditorFixture() {
    DestroyForms();
}

SfzInstrument& EditorFixture::Open(const std::string& sfzText) {
    Form1->AddInstClick();
    if (!Form1->Document)
        Form1->Document = std::make_unique<SfzInstrument>();
    SfzInstrument& document = *Form1->Document;
    CurrentSampleList = &document.SampleNames; // as for every document that becomes current
    ParseStream(&document, sfzText);
    // The journal starts empty after the load, so Modified and Newest tell only of the test's own
    // edits.
    UndoClear(&document.Journal);

    Form1->RefreshView();
    // The cursor on the first data cell, the selector column fixed.
    TStringGrid& grid = Form1->RegionView->Grid();
    // A grid with the selector column alone leaves it unfixed, since the cursor has no other
    // column.
    if (grid.ColCount() > 1)
        grid.SetFixedCols(1);
    grid.SetSelection({1, 1, 1, 1});
    return document;
}

int EditorFixture::ColumnOf(const std::string& opcode) const {
    const SfzParamDef* def = FindParamDef(opcode);
    // An opcode that is known but not Used also gives -1.
    return def && def->Used ? def->Column : -1;
}
