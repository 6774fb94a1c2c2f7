#include "Prompt.h"
#include "Exception.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <array>
#include <bitset>
#include <cstdlib>
#include <stdexcept>
#include <xcb/xcb.h>

namespace plat {

namespace {

// The keys the X server holds down now, by keycode; none known elsewhere
// (offscreen, Wayland).
std::bitset<256> TeclasAbaixadas()
{
    std::bitset<256> teclas;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return teclas;
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!r)
        return teclas;
    for (int i = 0; i < 32; ++i)
        for (int b = 0; b < 8; ++b)
            if (r->keys[i] & (1u << b))
                teclas.set(size_t(i * 8 + b));
    std::free(r);
    return teclas;
}

// A box answers what the operator does once it is on screen, nothing that
// was under way before it. A window manager gives a new box the focus, so a
// key already held down when it appears (Enter or Esc still held, a key left
// stuck on the display, its own Alt+F4 repeating) would close it unasked
// within a fraction of a second. While such a key stays down, the box takes
// none of its key events and no close request from the window manager; the
// mouse, and any other key, answer it as always.
class TTeclasDeAntes : public QObject {
public:
    explicit TTeclasDeAntes(QWidget& caixa) : FCaixa(caixa), FPresas(TeclasAbaixadas())
    {
        if (FPresas.any())
            qApp->installEventFilter(this);
    }
    ~TTeclasDeAntes() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        const bool tecla = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
        const bool fechar = t == QEvent::Close && e->spontaneous();
        if ((!tecla && !fechar) || !DaCaixa(alvo))
            return false;
        // Only while one of them is still down.
        FPresas &= TeclasAbaixadas();
        if (FPresas.none()) {
            qApp->removeEventFilter(this);
            return false;
        }
        if (fechar) {
            e->ignore();
            return true;
        }
        auto* k = static_cast<QKeyEvent*>(e);
        const quint32 codigo = k->nativeScanCode();
        if (codigo >= FPresas.size() || !FPresas.test(codigo))
            return false;
        // A repeat is a release and a press at the same instant; a press
        // later than the key's last release is the key let go and pressed
        // again, which the display's key map, asked now, shows down all the
        // same: that press is the operator's.
        if (t == QEvent::KeyRelease) {
            FSoltaEm[codigo] = k->timestamp();
        } else if (FSoltaEm[codigo] != 0 && k->timestamp() != FSoltaEm[codigo]) {
            FPresas.reset(codigo);
            if (FPresas.none())
                qApp->removeEventFilter(this);
            return false;
        }
        // Accepted, the override keeps the key from being taken as a
        // shortcut (a button's mnemonic, Alt+letter), which a filtered but
        // unaccepted one would not.
        if (t == QEvent::ShortcutOverride)
            e->accept();
        return true;
    }

private:
    bool DaCaixa(QObject* alvo) const
    {
        for (QObject* o = alvo; o; o = o->parent())
            if (o == &FCaixa)
                return true;
        return false;
    }

    QWidget& FCaixa;
    std::bitset<256> FPresas;
    std::array<quint64, 256> FSoltaEm{};  // each held key's last release, 0: none seen
};

int Executar(QMessageBox& box)
{
    const TTeclasDeAntes teclas(box);
    return box.exec();
}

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
        Executar(box);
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
        switch (Executar(box)) {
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
