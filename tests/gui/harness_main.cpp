// Entry of the GUI test program: a registered child program when asked for
// one (--zul-child=NAME), otherwise the GoogleTest runner.
#include <gtest/gtest.h>
#include <windows.h>

namespace gui {
int RunChildIfAsked(int argc, wchar_t **argv, bool *ran);
}

int wmain(int argc, wchar_t **argv)
{
    bool ran = false;
    int code = gui::RunChildIfAsked(argc, argv, &ran);
    if (ran)
        return code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
