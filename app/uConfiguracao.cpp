#include "uConfiguracao.h"
#include "Application.h"

#include "ControlesDesligados.h"
#include "DBCheckBox.h"
#include "DBComboBoxC.h"
#include "DBEditC.h"
#include "DataSource.h"
#include "Prompt.h"
#include "TamanhoJanela.h"
#include "UDM1.h"
#include "uGravacaoConfiguracoes.h"
#include "uNomeBanco.h"
#include "uSessaoFerramentas.h"
#include "uUteis.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

TFConfiguracao* FConfiguracao = nullptr;

TFConfiguracao::TFConfiguracao(ISessaoConfiguracao& sessao, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FSessao(sessao)
{
    setObjectName(QStringLiteral("FConfiguracao"));
    setWindowTitle(QStringLiteral("Configuração"));
    dsConfiguracao = new plat::TDataSource(this);
    dsConfiguracao->SetDataSet(&DM1->QConfiguracao);
    dsConfiguracao2 = new plat::TDataSource(this);
    dsConfiguracao2->SetDataSet(&DM1->QConfiguracao2);
    CriarComponentes();
    AjustarTamanhoJanela(this, QSize(295, 615));
}

TFConfiguracao::~TFConfiguracao() = default;

namespace {

// Digits an integer column always holds (its largest value has ten).
constexpr int kDigitosInteiro = 9;
// An interval's field takes every value its integer column holds, so ten
// digits; one above the column's largest is refused by name on "Gravar".
constexpr int kDigitosIntervalo = 10;

TDBEditC* Edit(plat::TDataSource* ds, const char* campo, QWidget* pai)
{
    auto* e = new TDBEditC(pai);
    e->setObjectName(QString::fromLatin1(campo));
    e->SetDataSource(ds, QString::fromLatin1(campo));
    return e;
}

TDBCheckBox* Check(plat::TDataSource* ds, const QString& texto, const char* campo, QWidget* pai)
{
    auto* c = new TDBCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(campo));
    c->SetDataSource(ds, QString::fromLatin1(campo));
    return c;
}

// A number field: typing takes digits (and, with `decimais`, one "," or "."
// and that many places after it) up to `digitos`, so the server never gets
// letters to refuse. What would go past them is refused whole, never cut to
// fit: a pasted number stays as it was rather than become another.
TDBEditC* Numero(TDBEditC* e, int digitos, int decimais = 0)
{
    e->_03SomenteNumeros = true;
    const QString padrao = decimais > 0 ? QStringLiteral("\\d{0,%1}([.,]\\d{0,%2})?").arg(digitos).arg(decimais)
                                        : QStringLiteral("\\d{0,%1}").arg(digitos);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), e));
    return e;
}

// What the operator knows each table's settings by, as the dialog shows them.
QString ConfiguracoesDe(const QString& tabela)
{
    if (tabela == QLatin1String("configuracao"))
        return QStringLiteral("login, reserva, tempos de atualização e dias sem movimentação (tabela configuracao)");
    if (tabela == QLatin1String("configuracao2"))
        return QStringLiteral("as opções do quadro Configurações (tabela configuracao2)");
    return QStringLiteral("tabela ") + tabela;
}

QString TextoFaltando(const QStringList& tabelas, bool aoGravar)
{
    QStringList partes;
    for (const QString& t : tabelas)
        partes << ConfiguracoesDe(t);
    const QString quais = partes.join(QStringLiteral(" e "));
    const bool varios = tabelas.size() > 1;
    if (aoGravar)
        return QStringLiteral("Configurações não encontradas no banco local ao gravar: ") + quais +
               (varios ? QStringLiteral("; os registros foram apagados") : QStringLiteral("; o registro foi apagado")) +
               QStringLiteral(" depois que esta janela abriu. Nada foi gravado e suas alterações continuam na tela.");
    return QStringLiteral("Configurações não encontradas no banco local: ") + quais +
           QStringLiteral(". Esses campos não foram lidos e ficam bloqueados até que ") +
           (varios ? QStringLiteral("os registros existam") : QStringLiteral("o registro exista")) +
           QStringLiteral(" no banco local.");
}

// Whether the control's table has its row to edit.
bool TemLinha(const TLigacaoCampo& ligacao)
{
    const plat::TDataSource* ds = ligacao.DataSource();
    const plat::TDBQuery* q = ds ? ds->DataSet() : nullptr;
    return q && q->Active() && !q->IsEmpty();
}

// A caption label above its control, as the control's title.
void Rotulado(QVBoxLayout* l, const QString& texto, TDBEditC* e)
{
    auto* rotulo = new QLabel(texto);
    rotulo->setBuddy(e);
    e->Set_02Titulo(rotulo);
    l->addWidget(rotulo);
    l->addWidget(e);
}

}

void TFConfiguracao::CriarComponentes()
{
    // Two columns, so every control keeps its room on a 1024x768 screen: the
    // login, reserve and timers on the left, the import switches on the right.
    auto* colunas = new QHBoxLayout;
    auto* raiz = new QVBoxLayout;
    raiz->setSpacing(4);
    auto* direita = new QVBoxLayout;
    direita->setSpacing(4);
    colunas->addLayout(raiz);
    colunas->addLayout(direita);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(colunas);

    auto* login = new QGroupBox(QStringLiteral("Dados de Login"), this);
    auto* l1 = new QVBoxLayout(login);
    Rotulado(l1, QStringLiteral("Usuário"), Edit(dsConfiguracao, "delivery_usuario", login));
    TDBEditC* senha = Edit(dsConfiguracao, "delivery_senha", login);
    // Never shown, and never copied out.
    senha->setEchoMode(QLineEdit::Password);
    Rotulado(l1, QStringLiteral("Senha"), senha);
    Rotulado(l1, QStringLiteral("Nome Banco"), Edit(dsConfiguracao, "delivery_nomebanco", login));
    l1->addWidget(Check(dsConfiguracao, QStringLiteral("Entrar Em Produção"), "delivery_producao", login));
    BitBtn1 = new QPushButton(QStringLiteral("Testar Login"), login);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    l1->addWidget(BitBtn1);
    raiz->addWidget(login);

    auto* reserva = new QGroupBox(QStringLiteral("Reserva de Quantidade"), this);
    auto* l2 = new QVBoxLayout(reserva);
    auto* rotuloTipo = new QLabel(QStringLiteral("Tipo Reserva"), reserva);
    auto* tipo = new TDBComboBoxC(reserva);
    tipo->setObjectName(QStringLiteral("delivery_tiporeserva"));
    tipo->addItems({QStringLiteral("VALOR"), QStringLiteral("PORCENTAGEM")});
    tipo->Set_02Titulo(rotuloTipo);
    tipo->SetDataSource(dsConfiguracao, QStringLiteral("delivery_tiporeserva"));
    l2->addWidget(rotuloTipo);
    l2->addWidget(tipo);
    TDBEditC* qtd = Numero(Edit(dsConfiguracao, "delivery_qtdreserva", reserva), kDigitosInteiro, 4);
    qtd->setToolTip(QStringLiteral(
        "Descontar uma % ou um valor especifico da quantidade te todos itens a serem enviados ao site"));
    Rotulado(l2, QStringLiteral("Reserva"), qtd);
    raiz->addWidget(reserva);

    auto* tempos = new QGroupBox(QStringLiteral("Tempo de Atualização em Milesegundos"), this);
    auto* l3 = new QVBoxLayout(tempos);
    Rotulado(l3, QStringLiteral("Cadastros "),
             Numero(Edit(dsConfiguracao, "delivery_tempoverificacao", tempos), kDigitosIntervalo));
    Rotulado(l3, QStringLiteral("Importar Pedidos"),
             Numero(Edit(dsConfiguracao, "delivery_tempoverificacaopedido", tempos), kDigitosIntervalo));
    raiz->addWidget(tempos);

    auto* dias = new QGroupBox(QStringLiteral("Dias Sem Mov. para Não Enviar"), this);
    auto* l4 = new QVBoxLayout(dias);
    TDBEditC* edtDias = Numero(Edit(dsConfiguracao, "delivery_diassemmovimentacaonaoenviar", dias), kDigitosInteiro);
    edtDias->setToolTip(QStringLiteral("Irá enviar para o cadstro de produtos todos os itens que não estão sendo "
                                       "movimentados pelo número de dias deste campo."));
    l4->addWidget(edtDias);
    raiz->addWidget(dias);

    BitBtn2 = new QPushButton(QStringLiteral("Passar Enviado"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Passar Todos Para Enviado"));
    raiz->addWidget(BitBtn2);

    // Above the switches, where the right column has room to spare: the
    // dialog keeps its size whichever rows are missing.
    lblFaltando = new QLabel(this);
    lblFaltando->setObjectName(QStringLiteral("lblFaltando"));
    lblFaltando->setWordWrap(true);
    lblFaltando->setFrameShape(QFrame::StyledPanel);
    lblFaltando->setMargin(4);
    lblFaltando->setStyleSheet(QStringLiteral("QLabel { color: #B00000; background: #FFF4D0; }"));
    lblFaltando->hide();
    direita->addWidget(lblFaltando);

    auto* config = new QGroupBox(QStringLiteral("Configurações "), this);
    auto* l5 = new QVBoxLayout(config);
    const struct {
        const char* texto;
        const char* campo;
    } checks[] = {
        {"Não Atualizar Cadastros Categoria/Produto", "delivery_nao_atualizar_produtos"},
        {"Não Atualizar Pedidos", "delivery_nao_atualizar_pedidos"},
        {"Utilizar Modo Restaurante", "delivery_usar_restaurante"},
        {"Utilizar Sequência Diaria Vinda do Site", "zerasequenciadiariadeliveryerestaurante"},
        {"Importar e Salvar Com Status Fechada Restaurante", "importardositeesalvarcomofechada"},
        {"Importar Pedido Aberto Para Restaurante", "importaraberto"},
        {"Importar Pedido Em Andamento Para Restaurante", "importaremandamento"},
        {"Importar Pedido Finalizado Para Restaurante", "importarfinalizado"},
        {"Não Imprimir  Ao Importar Para Restaurante", "naoimprimirimportacaodelivery"},
    };
    for (const auto& c : checks)
        l5->addWidget(Check(dsConfiguracao2, QString::fromUtf8(c.texto), c.campo, config));
    direita->addWidget(config);
    direita->addStretch(1);
    raiz->addStretch(1);

    auto* rodape = new QHBoxLayout;
    PngBitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Gravar"), this);
    PngBitBtn1->setObjectName(QStringLiteral("PngBitBtn1"));
    PngBitBtn2 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), this);
    PngBitBtn2->setObjectName(QStringLiteral("PngBitBtn2"));
    for (QPushButton* b : {PngBitBtn1, PngBitBtn2}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    // Replaced by the next, read whole: a long refusal wraps over the lines
    // it needs, never cut at the dialog's width, and the dialog grows for
    // them. A line's room is kept while it is hidden.
    lblErro = new QLabel(this);
    lblErro->setObjectName(QStringLiteral("lblErro"));
    lblErro->setTextFormat(Qt::PlainText);
    lblErro->setWordWrap(true);
    lblErro->setMinimumHeight(lblErro->fontMetrics().lineSpacing());
    QSizePolicy linha = lblErro->sizePolicy();
    linha.setRetainSizeWhenHidden(true);
    lblErro->setSizePolicy(linha);
    lblErro->hide();
    tudo->addWidget(lblErro);
    tudo->addLayout(rodape);

    connect(PngBitBtn1, &QPushButton::clicked, this, plat::Protegido([this] { PngBitBtn1Click(); }));
    connect(PngBitBtn2, &QPushButton::clicked, this, plat::Protegido([this] { PngBitBtn2Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, plat::Protegido([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, plat::Protegido([this] { BitBtn2Click(); }));
}

void TFConfiguracao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFConfiguracao::FormShow()
{
    // The timers, and the error pause's reloading of these rows, wait
    // until the dialog closes.
    if (!FPausa)
        FPausa.emplace(FSessao);
    lblErro->hide();
    lblFaltando->hide();
    LerConfiguracoes();
}

void TFConfiguracao::LerConfiguracoes()
{
    // Both rows as stored now, read by the session; the dialog takes no
    // typing until they are in place.
    auto desligados = std::make_shared<TControlesDesligados>(*this);
    QPointer<TFConfiguracao> janela(this);
    FSessao.LerConfiguracoesDoDialogo([janela, desligados](const TResultadoTrabalho& r, const TLinhasConfiguracoes& linhas) {
        if (!janela)
            return;
        if (!r.Ok) {
            // The rows stay as they were: "Gravar" refuses them.
            janela->MostrarErro(QStringLiteral("As configurações não foram lidas: ") + r.Mensagem);
            return;
        }
        DM1->QConfiguracao.CarregarLinhas(linhas.Configuracao);
        DM1->QConfiguracao2.CarregarLinhas(linhas.Configuracao2);
        QStringList faltando;
        for (plat::TDBQuery* q : {&DM1->QConfiguracao, &DM1->QConfiguracao2}) {
            if (!q->IsEmpty())
                q->Edit();
            else
                faltando << q->UpdatingTable;
        }
        janela->MostrarFaltando(faltando, false);
        janela->LiberarControles();
    });
}

void TFConfiguracao::MostrarFaltando(const QStringList& tabelas, bool aoGravar)
{
    lblFaltando->setText(tabelas.isEmpty() ? QString() : TextoFaltando(tabelas, aoGravar));
    lblFaltando->setVisible(!tabelas.isEmpty());
}

void TFConfiguracao::LiberarControles()
{
    for (auto* e : findChildren<TDBEditC*>())
        e->setEnabled(TemLinha(e->Ligacao()));
    for (auto* c : findChildren<TDBCheckBox*>())
        c->setEnabled(TemLinha(c->Ligacao()));
    for (auto* c : findChildren<TDBComboBoxC*>())
        c->setEnabled(TemLinha(c->Ligacao()));
}

void TFConfiguracao::PngBitBtn1Click()
{
    if (!DM1->QConfiguracao.Active() || !DM1->QConfiguracao2.Active()) {
        MostrarErro(QStringLiteral("As configurações não foram gravadas: não foi possível lê-las do banco local."));
        return;
    }
    // What the dialog can tell is wrong never reaches the server: the first
    // refused field is named, and the cursor goes to it. A field of a row
    // that is not there holds nothing to store.
    for (const char* coluna : kCamposConferidos) {
        auto* campo = findChild<TDBEditC*>(QString::fromLatin1(coluna));
        const QString recusa = campo && TemLinha(campo->Ligacao())
                                   ? RecusaDoCampo(QString::fromLatin1(coluna), campo->text())
                                   : QString();
        if (!recusa.isEmpty()) {
            MostrarErro(recusa);
            campo->setFocus();
            campo->selectAll();
            return;
        }
    }
    // The platform database as its server reaches it: blanks typed around
    // the name, which look like nothing on screen, are not stored.
    if (auto* banco = findChild<TDBEditC*>(QStringLiteral("delivery_nomebanco")); banco && TemLinha(banco->Ligacao())) {
        plat::TDBField& nome = DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_nomebanco"));
        if (const QString digitado = nome.AsString(); !nome.IsNull() && nomebanco::Nome(digitado) != digitado) {
            DM1->QConfiguracao.Edit();
            nome.SetValue(nomebanco::Nome(digitado));
        }
    }
    // Both rows in one transaction, stored by the session; the dialog takes
    // no typing meanwhile, so what is marked stored here is what was written.
    const TEdicoesConfiguracoes edicoes{DM1->QConfiguracao.CopiarEdicoes(), DM1->QConfiguracao2.CopiarEdicoes()};
    auto desligados = std::make_shared<TControlesDesligados>(*this);
    QPointer<TFConfiguracao> janela(this);
    // A row another program holds is waited for briefly: the dialog says
    // what it waits for meanwhile.
    auto esperando = [janela](const QString& texto) {
        if (janela)
            janela->MostrarEspera(texto);
    };
    FSessao.GravarConfiguracoesDoDialogo(edicoes, esperando, [janela, desligados](const TResultadoTrabalho& r,
                                                                                  const TGravacaoConfiguracoes& gravacao) {
        if (!janela)
            return;
        if (!r.Ok) {
            // Not stored: the dialog stays open with the edits, and says why.
            janela->MostrarErro(QStringLiteral("As configurações não foram gravadas: ") + r.Mensagem);
            // A row in use or a refusal is the dialog's to tell; only a lost
            // connection is the error pause.
            if (r.ConexaoPerdida)
                janela->FSessao.FalhaNoPrograma(r.Mensagem);
            return;
        }
        if (!gravacao.Gravado()) {
            // An edited row was deleted elsewhere: nothing stored, the edits
            // stay pending and on screen. Settings missing are no failure of
            // the program: no pause.
            janela->MostrarFaltando(gravacao.TabelasSemLinha, true);
            janela->MostrarErro(
                QStringLiteral("As configurações não foram gravadas: configurações não encontradas no banco local."));
            return;
        }
        DM1->QConfiguracao.MarcarEdicoesGravadas();
        DM1->QConfiguracao2.MarcarEdicoesGravadas();
        janela->FGravado = true;
        janela->accept();
    });
}

void TFConfiguracao::PngBitBtn2Click()
{
    reject();
}

void TFConfiguracao::done(int r)
{
    if (FFechado) {
        QDialog::done(r);
        return;
    }
    FFechado = true;
    // Only "Gravar" stores: any other way out leaves no edit pending.
    if (!FGravado)
        for (plat::TDBQuery* q : {&DM1->QConfiguracao, &DM1->QConfiguracao2})
            if (q->Active())
                q->CancelUpdates();
    QDialog::done(r);
    if (FPausa) {
        FPausa->Restaurar();
        FPausa.reset();
    }
    FSessao.AplicarConfiguracoes();
}

void TFConfiguracao::BitBtn1Click()
{
    const QString usuario = findChild<TDBEditC*>(QStringLiteral("delivery_usuario"))->text();
    const QString senha = findChild<TDBEditC*>(QStringLiteral("delivery_senha"))->text();
    const QString banco = DM1->QConfiguracao.Active()
                              ? DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_nomebanco")).AsString()
                              : QString();
    // Once until the outcome has been told.
    BitBtn1->setEnabled(false);
    QPointer<QPushButton> botao(BitBtn1);
    FSessao.TestarLogin(usuario, senha, banco, [botao] {
        if (botao)
            botao->setEnabled(true);
    });
}

void TFConfiguracao::BitBtn2Click()
{
    if (!FSessao.LoginPlataforma().Logado()) {
        MostrarErro(QStringLiteral("Faça o login nas configurações antes de passar os pedidos para enviado."));
        return;
    }
    // No import road brings a flagged order in again: the operator says so first.
    if (!TUteis::Alerta(QStringLiteral("Marcar todos os pedidos pendentes da conta como enviados? Eles não serão "
                                       "mais importados."),
                        TASimNao))
        return;
    // For the login holding as the operator confirmed: the session refuses
    // it when another holds by the time it runs.
    const TLoginPlataforma login = FSessao.LoginPlataforma();
    auto desligados = std::make_shared<TControlesDesligados>(*this);
    QPointer<TFConfiguracao> janela(this);
    FSessao.PassarEnviado(login, [janela, desligados](const TResultadoTrabalho& r, const int& marcados) {
        if (!janela)
            return;
        if (!r.Ok) {
            janela->MostrarErro(QStringLiteral("Os pedidos não foram passados para enviado: ") + r.Mensagem);
            if (r.ConexaoPerdida)
                janela->FSessao.FalhaNoPrograma(r.Mensagem);
            return;
        }
        janela->MostrarLinha(marcados > 0 ? QStringLiteral("%1 pedido(s) marcado(s) como enviado(s).").arg(marcados)
                                          : QStringLiteral("Nenhum pedido pendente."),
                             false);
    });
}

void TFConfiguracao::MostrarErro(const QString& texto)
{
    MostrarLinha(texto, true);
}

void TFConfiguracao::MostrarEspera(const QString& texto)
{
    // Dark, not greyed with the controls switched off meanwhile.
    MostrarLinha(texto, QStringLiteral("#202020"));
}

void TFConfiguracao::MostrarLinha(const QString& texto, bool erro)
{
    MostrarLinha(texto, erro ? QStringLiteral("#B00000") : QStringLiteral("#006400"));
}

void TFConfiguracao::MostrarLinha(const QString& texto, const QString& cor)
{
    lblErro->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
    lblErro->setText(texto);
    // As many lines as the text takes at the line's width: the dialog grows
    // when the room it has is short.
    lblErro->setMinimumHeight(std::max(lblErro->fontMetrics().lineSpacing(), lblErro->heightForWidth(lblErro->width())));
    lblErro->show();
    layout()->activate();
}
