#pragma once
// A prompt service for tests: records every text shown and answers questions
// from a script (mrNo when the script is empty). Installs itself while alive.
#include "Prompt.h"
#include <QQueue>
#include <QStringList>

namespace testsupport {

class ScriptedPrompt : public plat::TPromptService {
public:
    struct Shown {
        QString Text;
        QString Caption;
        plat::TMsgIcon Icon = plat::TMsgIcon::Information;
        plat::TMsgButtons Buttons = plat::TMsgButtons::Ok;
        bool Question = false;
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

    void ShowMessage(const QString& text) override { FShown.append({text, QString(), plat::TMsgIcon::Information, plat::TMsgButtons::Ok, false}); }
    int MessageBox(const QString& text, const QString& caption, plat::TMsgIcon icon, plat::TMsgButtons buttons) override
    {
        FShown.append({text, caption, icon, buttons, true});
        if (FAnswers.isEmpty())
            return buttons == plat::TMsgButtons::Ok ? plat::mrOk : plat::mrNo;
        return FAnswers.dequeue();
    }

private:
    QQueue<int> FAnswers;
    QList<Shown> FShown;
};

}
