#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SfzParam;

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
    // Scratch of SfzRegion::Write: a region's params in writing order with their groups,
    // storage reused.
    struct PlacedParam {
        SfzParam* Param;
        int32_t Group;
    };
    std::vector<PlacedParam> ParamOrder;

private:
    bool CrLf;
};
