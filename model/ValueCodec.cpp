/*
 * Converts between value texts and the 32-bit cells that hold them. Numbers are held as fixed
 * point, so 1.5 with a Scale of 100 is stored as 150, while a text that is no list entry, note
 * name or fitting number is stored as a negated text pool index. ParseValue picks among these
 * forms, and the cell writes go through StoreValue, which saturates the value and recomputes both
 * flags. In the other direction HeldValueText looks for a ready text, and its callers fall back to
 * AppendNumberText when it finds none.
 */
#include "model/ValueCodec.h"

#include "model/SfzParam.h"
#include "model/SfzParamDef.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Trim without a copy.
std::string_view TrimView(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    // The cast matters where char is signed: bytes of 128 and up, as in UTF-8 names, would
    // otherwise be negative and be trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}
} // namespace

// Accepts "-.5" and "5." but not "+5", "1e5" or a lone "-" or ".", because the scan must reach the
// end of the text having counted at least one digit.
bool IsNumber(std::string_view text) {
    const std::string_view t = TrimView(text);
    size_t p = 0;
    int digits = 0;
    if (p < t.size() && t[p] == '-')
        ++p;
    for (; p < t.size() && IsDigit(t[p]); ++p)
        ++digits;
    if (p < t.size() && t[p] == '.')
        ++p;
    for (; p < t.size() && IsDigit(t[p]); ++p)
        ++digits;
    return p == t.size() && digits > 0;
}

int64_t ReadWholeNumber(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && static_cast<unsigned char>(text[p]) <= 32)
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    int64_t value = 0;
    for (; p < text.size() && IsDigit(text[p]); ++p) {
        // Near a tenth of the 64-bit maximum further digits are passed over, so the multiplication
        // cannot overflow; the result is still far outside the 32-bit range.
        if (value < std::numeric_limits<int64_t>::max() / 10 - 9)
            value = value * 10 + (text[p] - '0');
    }
    return negative ? -value : value;
}

// With 2 decimals "1.5" gives 15 and is then padded to 150. "1.505" is refused, and so is "1.500",
// since fraction digits are counted whatever their value. scaled is written only on success.
bool ScaleDigitsExactly(std::string_view text, int decimals, int64_t& scaled) {
    const std::string_view t = TrimView(text);
    size_t p = 0;
    const bool negative = p < t.size() && t[p] == '-';
    if (negative)
        ++p;
    const int64_t limit = int64_t{1} << 31; // |value| beyond this never fits
    int64_t value = 0;
    for (; p < t.size() && IsDigit(t[p]); ++p) {
        value = value * 10 + (t[p] - '0');
        // Checking after each digit keeps value small enough that the next multiplication by 10
        // cannot overflow. The limit itself passes, because -2147483648 is valid; the positive
        // case is refused by the range test at the end.
        if (value > limit)
            return false;
    }
    int fraction = 0;
    if (p < t.size() && t[p] == '.') {
        for (++p; p < t.size() && IsDigit(t[p]); ++p) {
            if (++fraction > decimals)
                return false;
            value = value * 10 + (t[p] - '0');
            if (value > limit)
                return false;
        }
    }
    for (; fraction < decimals; ++fraction) {
        value *= 10;
        if (value > limit)
            return false;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    scaled = value;
    return true;
}

bool ScaledDigitsFit32(std::string_view text, int decimals) {
    const std::string_view t = TrimView(text);
    size_t p = 0;
    const bool negative = p < t.size() && t[p] == '-';
    if (negative)
        ++p;
    // The magnitude, scaled and rounded half away from zero, stops counting beyond the range.
    const int64_t limit = int64_t{1} << 32;
    int64_t value = 0;
    for (; p < t.size() && IsDigit(t[p]); ++p)
        value = std::min(value * 10 + (t[p] - '0'), limit);
    if (p < t.size() && t[p] == '.')
        ++p;
    for (int fraction = 0; fraction < decimals; ++fraction) {
        const int digit = p < t.size() && IsDigit(t[p]) ? t[p++] - '0' : 0;
        // Sticking at the limit keeps long digit runs from overflowing, and the limit is above
        // both ends of the range, so the answer stays false.
        value = std::min(value * 10 + digit, limit);
    }
    // The first dropped digit alone decides the rounding. With 2 decimals "21474836.475" becomes
    // 2147483648 and does not fit, while "-21474836.475" just does.
    if (p < t.size() && IsDigit(t[p]) && t[p] >= '5')
        ++value;
    return value <= (negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX});
}

double ReadDouble(std::string_view text) {
    const std::string_view t = TrimView(text);
    double value = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars leaves value untouched when the number is out of range, so whether it was too
    // large or too close to zero is worked out from the digits before the point.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range: too large when a digit before the point is not 0.
        const bool negative = !t.empty() && t[0] == '-';
        bool large = false;
        for (size_t p = negative ? 1 : 0; p < t.size() && IsDigit(t[p]); ++p)
            large = large || t[p] != '0';
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

int32_t Saturate32(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The default flag depends on the value alone, so a value set explicitly to Default counts as
// default too. A caller that wants a flag set differently must do so after this call, as StoreText
// and ParseValue do.
void SfzParamDef::StoreValue(ValueCell& cell, int64_t value) const {
    cell.Value = Saturate32(value);
    CellSetDefault(cell, HasDefault && cell.Value == Default);
    CellSetText(cell, false);
}

void SfzParamDef::StoreInt(int64_t n, ValueCell& cell) const {
    // Saturating n first keeps its product with Scale inside 64 bits; StoreValue then saturates
    // the product.
    StoreValue(cell, Saturate32(n) * static_cast<int64_t>(Scale));
}

namespace {
// Scale times x in extended precision, halves away from zero, truncated toward zero.
long double RoundScaled(int32_t scale, float x) {
    long double p = static_cast<long double>(scale) * static_cast<long double>(x);
    // With a scale of 10, 0.25 becomes 2.5, then 3.0, and -0.25 becomes -3.
    p = x < 0 ? p - 0.5L : p + 0.5L;
    return std::trunc(p);
}
bool Fits32(long double p) {
    return p >= std::numeric_limits<int32_t>::min() && p <= std::numeric_limits<int32_t>::max();
}
} // namespace

void SfzParamDef::StoreFloat(ValueCell& cell, float x) const {
    const long double p = RoundScaled(Scale, x);
    if (std::isnan(p))
        StoreValue(cell, 0);
    else if (!Fits32(p))
        StoreValue(cell, p < 0 ? std::numeric_limits<int64_t>::min()
                               : std::numeric_limits<int64_t>::max());
    else
        StoreValue(cell, static_cast<int64_t>(p));
}

void SfzParamDef::StoreText(std::string_view text, ValueCell& cell) const {
    // Sample names are file names: their spelling is kept exactly. Other texts share the
    // case-blind first match.
    const int k = TextPool.FindOrAdd(text, IsSample);
    // The negated index keeps pool texts apart from list indices, which are 0 or more. The text
    // flag has to follow StoreValue, which clears it.
    StoreValue(cell, -static_cast<int64_t>(k));
    if (!IsString)
        CellSetText(cell, true);
}

void SfzParamDef::ParseValue(std::string_view text, ValueCell& cell) const {
    if (text.empty()) {
        if (HasDefault) {
            StoreValue(cell, Default);
        } else {
            // No default exists, so the cell is marked unset by hand; HeldValueText then gives an
            // empty text and ignores the -1.
            StoreValue(cell, -1);
            CellSetDefault(cell, true);
        }
        return;
    }
    if (IsList) {
        const int i = IsSample ? List().IndexOfExact(text) : List().IndexOf(text);
        // For a text not in the list this stores -1 only for a moment: StoreText replaces it with
        // the pool index.
        StoreValue(cell, i);
        if (i != -1)
            return;
        StoreText(text, cell);
        return;
    }
    const bool number = IsNumber(text);
    if (IsNote && !number) {
        int n = NoteNames.IndexOf(text);
        if (n >= 0) {
            // NoteNames holds two spellings of the 128 notes, the second set starting at 128, so
            // index 188 is note 60, the same as index 60.
            if (n > 127)
                n -= 128;
            StoreValue(cell, n);
            return;
        }
    }
    if (number) {
        int64_t scaled = 0;
        // Exact digits come first because a float carries only about seven of them; the float path
        // below serves texts with more fraction digits than Decimals.
        if (ScaleDigitsExactly(text, Decimals, scaled)) {
            StoreValue(cell, scaled);
            return;
        }
        // Whether the value fits is decided on its digits; the float only gives the value.
        if (ScaledDigitsFit32(text, Decimals)) {
            const long double p = RoundScaled(Scale, static_cast<float>(ReadDouble(text)));
            // The float can round past the end although the digits fit: "2147483647.4" without
            // decimals reads as 2147483648, and the clamp brings it back to 2147483647.
            StoreValue(cell,
                       static_cast<int64_t>(std::clamp<long double>(p, INT32_MIN, INT32_MAX)));
            return;
        }
        // Too large for a cell: kept as the text it was.
    }
    StoreText(text, cell);
}

// delta is in stored units, so with a Scale of 100 a delta of 1 adds 0.01. In a list a negative
// result becomes the first entry, and there is no check against the list's end here; Clamp does
// that.
void SfzParamDef::AddToValue(int64_t delta, ValueCell& cell) const {
    if (IsString || CellIsText(cell))
        return;
    if (IsList && cell.Value < 0 && List().Count() == 0)
        return;
    int64_t v = static_cast<int64_t>(cell.Value) + delta;
    if (IsList && v < 0)
        v = 0;
    StoreValue(cell, v);
}

// Returns false when the value has to be written as a number. The unset test must come first: an
// unset list cell holds -1, which would otherwise be looked up as pool entry 1.
bool SfzParamDef::HeldValueText(const ValueCell& cell, std::string_view& text) const {
    const int32_t v = cell.Value;
    if (CellIsDefault(cell) && !HasDefault) {
        text = {};
        return true;
    }
    if ((CellIsText(cell) || IsList) && v < 0) {
        // The negation is done in 64 bits because the lowest 32-bit value has no positive
        // counterpart in an int; that value is looked up as -1.
        text = TextPool[-static_cast<int64_t>(v) > std::numeric_limits<int>::max()
                            ? -1
                            : static_cast<int>(-static_cast<int64_t>(v))];
        return true;
    }
    if (IsList && v < List().Count()) {
        text = List()[v];
        return true;
    }
    if (IsNote && v >= 0 && v <= 127) {
        if (NoteDisplayMode == 1) {
            text = NoteNames[v];
            return true;
        }
        if (NoteDisplayMode == 2) {
            text = NoteNames[v + 128];
            return true;
        }
    }
    return false;
}

// With a Scale of 100 and 2 Decimals, -1205 splits into 12 and 5; 1000 + 5 gives "1005", whose
// last two digits make "-12.05". A zero remainder writes no point, so 1200 is "12".
void SfzParamDef::AppendNumberText(int32_t v, std::string& out) const {
    const int64_t magnitude = v < 0 ? -static_cast<int64_t>(v) : v;
    if (v < 0)
        out += '-';
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude / Scale).ptr);
    if (magnitude % Scale != 0) {
        // Scale * 10 + the remainder: its last Decimals digits are the fraction, zeros kept.
        const char* end = std::to_chars(digits, digits + sizeof digits,
                                        static_cast<int64_t>(Scale) * 10 + magnitude % Scale)
                              .ptr;
        out += '.';
        out.append(end - Decimals, end);
    }
}

void SfzParamDef::AppendValueText(const ValueCell& cell, std::string& out) const {
    std::string_view text;
    if (HeldValueText(cell, text))
        out += text;
    else
        AppendNumberText(cell.Value, out);
}

// The view may point into scratch, so it holds only until scratch is changed or destroyed.
std::string_view SfzParamDef::ValueTextView(const ValueCell& cell, std::string& scratch) const {
    std::string_view text;
    if (HeldValueText(cell, text))
        return text;
    scratch.clear();
    AppendNumberText(cell.Value, scratch);
    return scratch;
}

void SfzParamDef::PrefetchValueText(const ValueCell& cell) const {
    const int64_t entry = -static_cast<int64_t>(cell.Value);
    if (entry > 0 && entry <= std::numeric_limits<int>::max() && (CellIsText(cell) || IsList))
        __builtin_prefetch(TextPool[static_cast<int>(entry)].data());
}

std::string SfzParamDef::ValueToText(const ValueCell& cell) const {
    std::string_view text;
    if (HeldValueText(cell, text))
        return std::string(text);
    std::string out;
    AppendNumberText(cell.Value, out);
    return out;
}

std::string SfzParamDef::FormatLine(const ValueCell& cell) const {
    std::string line = Name;
    line += '=';
    AppendValueText(cell, line);
    return line;
}

double SfzParamDef::ValueToFloat(const ValueCell& cell) const {
    return ScaledToFloat(cell.Value);
}

double SfzParamDef::ScaledToFloat(int64_t n) const {
    return static_cast<double>(n) / static_cast<double>(Scale);
}

// The def's bounds and the param's own both apply, the upper ones last, so a maximum wins over a
// conflicting minimum. Text, string and default cells are left as they are, even when a default
// lies outside the bounds.
void SfzParamDef::Clamp(SfzParam& param) {
    ValueCell& cell = param.Cell;
    if (IsString || CellIsText(cell) || CellIsDefault(cell))
        return;
    if (IsList) {
        // This writes to the def itself, which is why the method is not const, and it happens even
        // when the cell holds a negative value and is then left alone.
        Max = List().Count() - 1; // the param's own maximum too, which is the def's
        if (cell.Value < 0)
            return;
    }
    if (HasMin && cell.Value < Min)
        StoreValue(cell, Min);
    if (HasMin && cell.Value < param.Min())
        StoreValue(cell, param.Min());
    if (HasMax && cell.Value > Max)
        StoreValue(cell, Max);
    if (HasMax && cell.Value > param.Max())
        StoreValue(cell, param.Max());
}
