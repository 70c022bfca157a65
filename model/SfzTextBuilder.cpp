/*
 * Turns free comment text into comment lines, passing each piece between line breaks through one
 * emitter.
 */
#include "model/SfzTextBuilder.h"

#include "platform/core/Text.h"

void SfzTextBuilder::CommentLines(std::string_view comment) {
    auto emit = [this](std::string_view line) {
        std::string trimmed = Trim(line);
        if (!trimmed.empty())
            Text += "//  " + trimmed;
        EndLine();
    };
    size_t start = 0;
    for (size_t i = 0; i < comment.size(); ++i) {
        if (comment[i] != '\r' && comment[i] != '\n')
            continue;
        emit(comment.substr(start, i - start));
        if (comment[i] == '\r' && i + 1 < comment.size() && comment[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text that ends in a line break has nothing left here: "a\n" gives one line, without an empty
    // second.
    if (start < comment.size())
        emit(comment.substr(start));
}
