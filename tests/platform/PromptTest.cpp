// The Qt prompt refuses to show a box from a thread other than the GUI thread, in a
// release build too, instead of touching widgets there.
#include "Exception.h"
#include "Prompt.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

TEST(Prompt, TheQtPromptFailsClearlyOffTheGuiThread)
{
    plat::SetPromptService(nullptr);
    bool recusouMensagem = false, recusouPergunta = false;
    std::thread outra([&] {
        try {
            plat::Prompt().ShowMessage("de uma thread de trabalho");
        } catch (const plat::Exception&) {
            recusouMensagem = true;
        }
        try {
            plat::Prompt().MessageBox("continuar?", "pergunta", plat::TMsgIcon::Question, plat::TMsgButtons::YesNo);
        } catch (const plat::Exception&) {
            recusouPergunta = true;
        }
    });
    outra.join();
    EXPECT_TRUE(recusouMensagem);
    EXPECT_TRUE(recusouPergunta);
}

} // namespace
