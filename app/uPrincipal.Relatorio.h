#pragma once
// The window's sink: what the services report, shown in its status lines,
// memo and progress bar. Shared by the window's own source files only.
#include "uPrincipal.h"
#include "uRelatorioSync.h"
#include "uUteis.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

// What the services report, shown in the window's status lines, memo and
// progress bar.
class TFPrincipal::TRelatorioJanela : public TRelatorioSync {
public:
    explicit TRelatorioJanela(TFPrincipal& janela) : FJanela(janela) {}
    void Memo(const QString& texto) override
    {
        FJanela.Memo1->setPlainText(texto);
        MemoNaPassagem = true;
    }
    void Situacao(const QString& texto) override { FJanela.Label1->setText(texto); }
    void SituacaoPedidos(const QString& texto) override
    {
        FJanela.Label2->setText(texto);
        SituacaoNaPassagem = true;
    }
    // What the running order pass has said so far.
    bool MemoNaPassagem = false, SituacaoNaPassagem = false;
    // The memo shows what an order pass said.
    bool MemoDePassagem = false;
    void Progresso(int valor, int maximo) override
    {
        if (maximo > 0)
            FJanela.ProgressBar1->setMaximum(maximo);
        FJanela.ProgressBar1->setValue(valor);
    }
    void GravarErro(const QString& Funcao, const QString& MSGErro) override
    {
        // The memo and the status line already tell it; a log that cannot be
        // written must not stop the work.
        try {
            TUteis::GravarErro(Funcao, MSGErro, false);
        } catch (const std::exception&) {
        }
    }

private:
    TFPrincipal& FJanela;
};

