#pragma once

#include "model/ValueCell.h"

#include <cstdint>
#include <string>
#include <string_view>

// One value of a region as a file writes it: its def, its cell and its group id (0 in the
// region itself).
struct SfzWrittenValue {
    int32_t DefIndex;
    int32_t Group;
    ValueCell Cell;
};

// Builds SFZ text line by line. Files end their lines with CR LF, the clipboard with a bare line
// feed.
class SfzTextBuilder {
public:
    explicit SfzTextBuilder(bool crLf) : CrLf(crLf) {}

    void EndLine() {
        if (CrLf)
            Text += '\r';
        Text += '\n';
    }
    void Line(std::string_view line) {
        Text += line;
        EndLine();
    }
    // A comment split into lines at CR LF, LF or CR, each trimmed: an empty one as a bare line
    // end, any other behind "//  ".
    void CommentLines(std::string_view comment);

    std::string Text;

private:
    bool CrLf;
};
