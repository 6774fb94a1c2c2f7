/*
 * Prints the text through qDebug without the quotes Qt adds to strings.
 */
#include "DebugOutput.h"
#include <QDebug>

namespace plat {
void OutputDebugText(const QString& text)
{
    qDebug().noquote() << text;
}
}
