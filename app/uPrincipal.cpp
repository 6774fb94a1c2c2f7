#include "uPrincipal.h"
#include "Clock.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFPrincipal* FPrincipal = nullptr;

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Label1 = new QLabel(central);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(central);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Memo1);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    setCentralWidget(central);
}

TFPrincipal::~TFPrincipal() = default;

void TFPrincipal::TratarErroTimers(const QString& AOrigem, const QString& AMsg)
{
    Label1->setText(QStringLiteral("Aguardando rede... (") + AOrigem + u')');
    if (!AMsg.isEmpty())
        Memo1->setPlainText(plat::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" [") + AOrigem +
                            QStringLiteral("] ") + AMsg);
}
