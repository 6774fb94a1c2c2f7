#pragma once
// A status line of the main window: one line whatever its text. A text
// longer than the room it has is shown cut at the end of a word, with "…",
// and reads whole in its tooltip. text() is always the whole text.
#include <QLabel>

class QFontMetrics;

// The longest start of `texto` that ends a word and, followed by "…", fits
// in `largura` pixels; the whole text when it fits as it is.
QString CortarNaPalavra(const QString& texto, const QFontMetrics& medida, int largura);

class TLinhaStatus : public QLabel {
    Q_OBJECT
public:
    explicit TLinhaStatus(QWidget* parent = nullptr);

    // What the line shows now.
    QString TextoVisivel() const;
    // Takes the room the layout gives it, not the room its text asks for.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
