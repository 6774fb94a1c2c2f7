#pragma once
// A prompt service for tests: records every text shown and answers questions
// from a script (mrNo when the script is empty). Installs itself while alive.
#include "Prompt.h"
#include <QQueue>
#include <QStringList>
#include <functional>
#include <utility>

namespace testsupport {

class ScriptedPrompt : public plat::TPromptService {
public:
    struct Shown {
        QString Text;
        QString Caption;
        plat::TMsgIcon Icon = plat::TMsgIcon::Information;
        plat::TMsgButtons Buttons = plat::TMsgButtons::Ok;
        bool Question = false;
        // An alert box: its kind, captions and whether it was the full-screen one.
        bool Alerta = false;
        plat::TTipoAlerta TipoAlerta = plat::TAPressioneESC;
        QString BtnConfirmacao{}, BtnCancelamento{};
        bool TelaCheia = false;
    };

    ScriptedPrompt() { plat::SetPromptService(this); }
    ~ScriptedPrompt() override { plat::SetPromptService(nullptr); }

    void Answer(int result) { FAnswers.enqueue(result); }
    const QList<Shown>& History() const { return FShown; }
    QStringList Texts() const
    {
        QStringList out;
        for (const auto& s : FShown)
            out << s.Text;
        return out;
    }
    void Clear() { FShown.clear(); }
    // Runs while a question is open, before its answer is given.
    std::function<void()> AoPerguntar;

    // Runs while a message is open, before it is answered.
    std::function<void()> AoMostrar;

    void ShowMessage(const QString& text) override
    {
        FShown.append({text, QString(), plat::TMsgIcon::Information, plat::TMsgButtons::Ok, false});
        if (AoMostrar)
            std::exchange(AoMostrar, nullptr)();
    }
    int MessageBox(const QString& text, const QString& caption, plat::TMsgIcon icon, plat::TMsgButtons buttons) override
    {
        FShown.append({text, caption, icon, buttons, true});
        if (AoPerguntar)
            std::exchange(AoPerguntar, nullptr)();
        if (FAnswers.isEmpty())
            return buttons == plat::TMsgButtons::Ok ? plat::mrOk : plat::mrNo;
        return FAnswers.dequeue();
    }

    // A TAPressioneESC box answers false and takes no answer; the others take the
    // next one (true for mrOk or mrYes), false when the script is empty.
    bool Alerta(const plat::TPedidoAlerta& p) override
    {
        const bool pergunta = p.TipoAlerta != plat::TAPressioneESC;
        Shown s{p.Texto, QString(), pergunta ? plat::TMsgIcon::Question : plat::TMsgIcon::Information,
                p.TipoAlerta == plat::TAConfirmaCancela ? plat::TMsgButtons::OkCancel
                                                        : (pergunta ? plat::TMsgButtons::YesNo : plat::TMsgButtons::Ok),
                pergunta};
        s.Alerta = true;
        s.TipoAlerta = p.TipoAlerta;
        s.BtnConfirmacao = p.btnConfirmacao;
        s.BtnCancelamento = p.btnCancelamento;
        s.TelaCheia = p.TelaCheia;
        FShown.append(s);
        if (!pergunta || FAnswers.isEmpty())
            return false;
        const int r = FAnswers.dequeue();
        return r == plat::mrOk || r == plat::mrYes;
    }

private:
    QQueue<int> FAnswers;
    QList<Shown> FShown;
};

}
