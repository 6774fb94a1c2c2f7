#include "uLinhaStatus.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

const QString kReticencias = QStringLiteral("…");

}  // namespace

QString CortarNaPalavra(const QString& texto, const QFontMetrics& medida, int largura)
{
    if (medida.horizontalAdvance(texto) <= largura)
        return texto;
    const int livre = largura - medida.horizontalAdvance(kReticencias);
    // The last blank before which the text still fits; a first word too long
    // for the line is cut where it must.
    for (qsizetype fim = texto.lastIndexOf(u' '); fim > 0; fim = texto.lastIndexOf(u' ', fim - 1)) {
        const QString inicio = texto.left(fim).trimmed();
        if (!inicio.isEmpty() && medida.horizontalAdvance(inicio) <= livre)
            return inicio + kReticencias;
    }
    return medida.elidedText(texto, Qt::ElideRight, largura);
}

TLinhaStatus::TLinhaStatus(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString TLinhaStatus::TextoVisivel() const
{
    // One line: the memo carries texts of several.
    QString linha = text();
    linha.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    return CortarNaPalavra(linha, fontMetrics(), contentsRect().width());
}

QSize TLinhaStatus::sizeHint() const
{
    return minimumSizeHint();
}

QSize TLinhaStatus::minimumSizeHint() const
{
    // One line of the font, whatever the text: the line keeps its height
    // when a text comes or goes.
    const QMargins margens = contentsMargins();
    return {fontMetrics().horizontalAdvance(kReticencias) + margens.left() + margens.right(),
            fontMetrics().height() + margens.top() + margens.bottom()};
}

void TLinhaStatus::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    style()->drawItemText(&pintor, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), TextoVisivel(), foregroundRole());
}

bool TLinhaStatus::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The whole text, when the line shows only its start.
        auto* ajuda = static_cast<QHelpEvent*>(event);
        if (TextoVisivel() != text())
            QToolTip::showText(ajuda->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
