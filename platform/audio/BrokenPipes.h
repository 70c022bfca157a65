#pragma once

// Sound servers are reached over sockets; one that goes away must not end the program with
// SIGPIPE. Sets SIGPIPE to be ignored unless the program has a handler of its own. Any thread.
void IgnoreBrokenPipes();
