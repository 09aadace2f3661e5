#pragma once

#include <QString>

namespace pellor::test {

// The test program's runtime folder (XDG_RUNTIME_DIR): a private folder in
// its folder of scratch folders, made and named in the environment as the
// program starts, before its application object reads it. So the sockets
// and locks kept there meet nothing of another program run beside it, and
// nothing is left behind: where the session names no runtime folder, Qt
// would make one in the temporary folder ("runtime-" and the user's name)
// and leave it there. It goes with the program's folder, however the
// program ends.
//
// Its object file is linked into every test program rather than taken from
// the support library, so that it is made in a program that never names it.
class ProgramRuntimeFolder {
public:
    // Where it is; empty where it could not be made, the environment then
    // left as it was.
    static QString path();
};

} // namespace pellor::test
