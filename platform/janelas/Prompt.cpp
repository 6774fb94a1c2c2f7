#include "Prompt.h"
#include "Exception.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <stdexcept>

namespace plat {

namespace {

// A message box is a widget, and widgets live on the GUI thread only. Release builds
// keep this check: the caller's error handling reports it, where a box shown from
// another thread would bring the program down.
void ExigeThreadDaInterface()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        throw Exception(QStringLiteral("Caixa de mensagem pedida fora da thread da interface; "
                                       "uma thread de trabalho avisa por sinal enfileirado"));
}

// Texts are shown as plain text: they carry platform data (a customer name
// with markup must not become a link).
class TQtPrompt : public TPromptService {
public:
    void ShowMessage(const QString& text) override
    {
        ExigeThreadDaInterface();
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    int MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) override
    {
        ExigeThreadDaInterface();
        QMessageBox::Icon qicon = QMessageBox::Information;
        switch (icon) {
        case TMsgIcon::Information: qicon = QMessageBox::Information; break;
        case TMsgIcon::Warning: qicon = QMessageBox::Warning; break;
        case TMsgIcon::Error: qicon = QMessageBox::Critical; break;
        case TMsgIcon::Question: qicon = QMessageBox::Question; break;
        }
        QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
        switch (buttons) {
        case TMsgButtons::Ok: qbuttons = QMessageBox::Ok; break;
        case TMsgButtons::YesNo: qbuttons = QMessageBox::Yes | QMessageBox::No; break;
        case TMsgButtons::YesNoCancel: qbuttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case TMsgButtons::OkCancel: qbuttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        }
        QMessageBox box(qicon, caption, text, qbuttons);
        box.setTextFormat(Qt::PlainText);
        switch (box.exec()) {
        case QMessageBox::Ok: return mrOk;
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        case QMessageBox::Cancel: return mrCancel;
        default: return mrNone;
        }
    }

    bool Alerta(const TPedidoAlerta& pedido) override
    {
        if (!pedido.Exibir)
            return TPromptService::Alerta(pedido);
        ExigeThreadDaInterface();
        return pedido.Exibir();
    }
};

TQtPrompt gDefault;
// Replaced on the GUI thread; atomic so that a worker reaching for it by mistake
// (which the Qt prompt refuses) is no data race with a replacement.
std::atomic<TPromptService*> gCurrent{nullptr};

}  // namespace

bool TPromptService::Alerta(const TPedidoAlerta& pedido)
{
    if (pedido.TipoAlerta == TAPressioneESC) {
        ShowMessage(pedido.Texto);
        return false;
    }
    const auto botoes = pedido.TipoAlerta == TAConfirmaCancela ? TMsgButtons::OkCancel : TMsgButtons::YesNo;
    const int resposta = MessageBox(pedido.Texto, QString(), TMsgIcon::Question, botoes);
    return resposta == mrOk || resposta == mrYes;
}

TPromptService& Prompt()
{
    TPromptService* atual = gCurrent.load();
    return atual ? *atual : gDefault;
}

void SetPromptService(TPromptService* service)
{
    gCurrent.store(service);
}

}

#include <cstdio>

namespace plat {

void TConsolePrompt::ShowMessage(const QString& text)
{
    std::printf("[mensagem] %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int TConsolePrompt::MessageBox(const QString& text, const QString& caption, TMsgIcon, TMsgButtons buttons)
{
    std::printf("[%s] %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stdout);
    return buttons == TMsgButtons::Ok ? mrOk : (buttons == TMsgButtons::OkCancel ? mrCancel : mrNo);
}

bool TConsolePrompt::Alerta(const TPedidoAlerta& pedido)
{
    std::printf("[alerta] %s\n", pedido.Texto.toUtf8().constData());
    std::fflush(stdout);
    return false;
}

}
