#include <gtest/gtest.h>

#include "PAL_System.h"
#include "Scratch.h"

namespace {

// No test may block on a message box: before every test, boxes go to a
// handler that fails the test. A test that expects a box installs its own
// handler with PAL::SetMessageBoxHandler.
int UnexpectedMessageBox(const std::string& caption, const std::string& text, int iconKind, int buttonSet) {
    ADD_FAILURE() << "unexpected message box \"" << caption << "\" (icon " << iconKind << ", buttons " << buttonSet
                  << "): " << text;
    return PAL::kResultOk;
}

class MessageBoxGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { PAL::SetMessageBoxHandler(&UnexpectedMessageBox); }
    void OnTestEnd(const ::testing::TestInfo&) override { PAL::SetMessageBoxHandler(&UnexpectedMessageBox); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    PAL::SetMessageBoxHandler(&UnexpectedMessageBox);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MessageBoxGuard);
    const int result = RUN_ALL_TESTS();
    if (result == 0) TestSupport::RemoveScratchFolder();
    return result;
}
