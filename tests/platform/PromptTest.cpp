// The Qt prompt refuses to show a box from a thread other than the GUI thread, in a
// release build too, instead of touching widgets there.
#include "Exception.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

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

// The operator reads the standard buttons in Portuguese: Qt's own texts come
// from its translations, which the application object installs.
TEST(Prompt, TheStandardButtonsReadInPortuguese)
{
    plat::SetPromptService(nullptr);
    QStringList textos;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            textos << b->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    });
    const int r = plat::Prompt().MessageBox("Pular o pedido?", "Pergunta", plat::TMsgIcon::Question,
                                            plat::TMsgButtons::YesNoCancel);
    EXPECT_EQ(r, plat::mrNo);
    textos.sort();
    EXPECT_EQ(textos, QStringList({"Cancelar", "Não", "Sim"}));
}

} // namespace
