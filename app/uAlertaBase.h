#pragma once
// What the normal and the full-screen alert boxes share: a frameless modal box, a
// 3-pixel blue frame around a white panel with the message, a row of two buttons or
// a closing line, the keys seen before the controls and the click rule. The two boxes
// differ only in their measures and fonts.
#include "uUteis.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

class TFAlertaBase : public QDialog {
    Q_OBJECT
public:
    // The answer: true only through the confirm button.
    bool Resposta = false;
    // "esc" or "f1": the key that closes the box.
    QString Tecla;
    TTipoAlerta TipoAlerta = TAPressioneESC;

    QWidget* Panel2 = nullptr;
    QLabel* texto = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* GridPanel1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    // The measures of one box: fonts in pixels, heights of the rows, free space
    // around the message, button sizes and their distance from the middle. The
    // defaults are the normal box's.
    struct TDesenho {
        QString FonteTexto{};
        int PixelsTexto = 16;
        int LivreAcima = 0;
        int LivreAbaixo = 25;
        QString FonteLabel2{};
        int PixelsLabel2 = 13;
        bool Label2Negrito = false;
        int AlturaLabel2 = 17;
        int AlturaBotoes = 28;
        int LarguraConfirmar = 75;
        int LarguraCancelar = 75;
        QString FonteBotoes{};
        int PixelsBotoes = 0;  // 0: the platform's own button font
        int AfastamentoDoMeio = 0;
    };

    // The buttons and their captions by kind (the captions count for TAPersonalizado
    // only), or the closing line for TAPressioneESC; then the message and the kind.
    void Prepara(const QString& Texto, TTipoAlerta Tipo, const QString& btnConfirmacao,
                 const QString& btnCancelamento);

protected:
    TFAlertaBase(const TDesenho& desenho, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* alvo, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The closing line in touch mode, and what the box does then.
    virtual QString TextoToque() const = 0;
    virtual void AoExibirToque() {}

private:
    // Keys of the box; true when the key was taken.
    bool Tecla_(QKeyEvent* event);
    void Fecha(bool resposta);
};
