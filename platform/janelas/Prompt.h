#pragma once
// Every message box and question of the program goes through this service, so
// tests can read the texts and script the answers.
// Thread rule: the prompt is used, and replaced, from the GUI thread only (the Qt
// prompt throws std::logic_error elsewhere); a worker reports through a queued
// signal to the GUI thread, which shows the message.
#include <QString>
#include <functional>

namespace plat {

// The buttons of an alert box.
enum TTipoAlerta { TAConfirmaCancela, TASimNao, TAPressioneESC, TANaoSim, TAPersonalizado };

// One alert box asked for. The program's own box comes with it in Exibir, since this
// layer knows no form: the Qt service runs it, a scripted one answers instead.
struct TPedidoAlerta {
    QString Texto;
    TTipoAlerta TipoAlerta = TAPressioneESC;
    QString btnConfirmacao;   // captions of TAPersonalizado
    QString btnCancelamento;
    bool TelaCheia = false;   // the full-screen box
    std::function<bool()> Exibir;
};

enum class TMsgIcon { Information, Warning, Error, Question };
enum class TMsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TPromptService {
public:
    virtual ~TPromptService() = default;
    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A box with a caption, an icon and buttons; answers one of TModalResult.
    virtual int MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) = 0;
    // An alert box; true when it was confirmed. Without an override it becomes a
    // message (TAPressioneESC, false) or a question answered Ok or Yes.
    virtual bool Alerta(const TPedidoAlerta& pedido);
};

TPromptService& Prompt();
// nullptr restores the default service (Qt message boxes).
void SetPromptService(TPromptService* service);

}

namespace plat {
// For runs without a display: texts go to standard output, questions are
// answered No (nothing is written on a guess).
class TConsolePrompt : public TPromptService {
public:
    void ShowMessage(const QString& text) override;
    int MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) override;
    bool Alerta(const TPedidoAlerta& pedido) override;
};
}
