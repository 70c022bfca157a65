#pragma once

#include <string>

// The per-user folder of the templates file, with its trailing "/": $XDG_DATA_HOME/Tessaline/Zumar/
// when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/Tessaline/Zumar/; "" when
// neither is set.
std::string UserTemplatesFolder();

// Moves the file at from to the path to, unless to exists already or from does not; a file that
// cannot be renamed there (another file system, a read-only folder) is copied and the original
// removed where that is allowed. False only when from had to move and to could not get it.
bool MoveFileOnce(const std::string& from, const std::string& to);
