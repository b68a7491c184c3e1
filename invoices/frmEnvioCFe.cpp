/*
 * Gathers one month of fiscal documents of a chosen type, packs their folders into ZIP archives
 * beside two PDF reports and mails the lot. The constructor builds the form, preselects the
 * previous month and loads the stored recipients; MontarAssunto rebuilds the subject whenever
 * type, month or year changes. btEnviarClick then runs in a fixed order: check the fields, create
 * the folders, generate the PDFs, pack, attach, send, store the recipients. A failed check, an
 * empty month or a packing error ends it with a message before anything is mailed.
 */
#include "frmEnvioCFe.h"

#include "Backup.h"
#include "ConfigArquivo.h"
#include "EmailSMTP.h"
#include "EnvioArquivosFiscais.h"
#include "Projeto.h"
#include "frmMenu.h"
#include "frmRelatorioVendas.h"

#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// The constructor reads and btEnviarClick writes under this same key, so the two must keep sharing
// it.
const QString kChaveDestinatarios = QStringLiteral("EDEMAILENVIOCFE");

}  // namespace

// Returns a reference to one function-local static, so assigning to the result replaces the sender
// for every form in the process. Until then it forwards its arguments unchanged to
// EnviarEmailSMTP.
TfrmEnvioCFe::TEnvioEmail& TfrmEnvioCFe::EnvioEmail()
{
    static TEnvioEmail envio = [](const QString& remetente, const QString& destinatarios, const QString& assunto,
                                  const QString& corpo, const QStringList& anexos, bool mostrar) {
        return EnviarEmailSMTP(remetente, destinatarios, assunto, corpo, anexos, mostrar);
    };
    return envio;
}

TfrmEnvioCFe::TfrmEnvioCFe(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmEnvioCFe"));
    setWindowTitle(QStringLiteral("Utilitário de envio de arquivos CFe"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* form = new QFormLayout;
    v->addLayout(form);
    cbTipoFiscal = new QComboBox;
    cbTipoFiscal->setObjectName(QStringLiteral("cbTipoFiscal"));
    cbTipoFiscal->addItems(TiposFiscaisEnvio());
    form->addRow(QStringLiteral("Tipo fiscal"), cbTipoFiscal);
    cbMes = new QComboBox;
    cbMes->setObjectName(QStringLiteral("cbMes"));
    const QStringList meses{QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"), QStringLiteral("Abril"),
                            QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
                            QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"),
                            QStringLiteral("Dezembro")};
    // The number is padded to two digits: i = 0 gives "01 - Janeiro". The items stay in calendar
    // order because the rest of the class takes the month as index + 1.
    for (int i = 0; i < 12; ++i)
        cbMes->addItem(QStringLiteral("%1 - %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(meses.at(i)));
    cbAno = new QComboBox;
    cbAno->setObjectName(QStringLiteral("cbAno"));
    const QDate hoje = plat::Hoje();
    cbAno->addItems({QString::number(hoje.year() - 1), QString::number(hoje.year())});
    // The previous month is the default. On 15 January 2025 this gives December 2024, so month
    // index 11 and year index 0; in any other month the year stays at index 1.
    const QDate anterior = hoje.addMonths(-1);
    cbMes->setCurrentIndex(anterior.month() - 1);
    cbAno->setCurrentIndex(anterior.year() == hoje.year() ? 1 : 0);
    auto* mes = new QWidget;
    auto* hm = new QHBoxLayout(mes);
    hm->setContentsMargins(0, 0, 0, 0);
    hm->addWidget(cbMes);
    hm->addWidget(cbAno);
    form->addRow(QStringLiteral("Mês de referência"), mes);
    edDestinatario = new QLineEdit;
    edDestinatario->setObjectName(QStringLiteral("edDestinatario"));
    v->addWidget(new QLabel(QStringLiteral("Email do destinatário (para múltiplos destinatários, separe cada email com vírgula)")));
    v->addWidget(edDestinatario);
    edAssunto = new QLineEdit;
    edAssunto->setObjectName(QStringLiteral("edAssunto"));
    v->addWidget(new QLabel(QStringLiteral("Assunto")));
    v->addWidget(edAssunto);
    mmMensagem = new QPlainTextEdit;
    mmMensagem->setObjectName(QStringLiteral("mmMensagem"));
    v->addWidget(new QLabel(QStringLiteral("Mensagem (opcional)")));
    v->addWidget(mmMensagem, 1);
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btEnviar = NovoBotao(QStringLiteral("btEnviar"), QStringLiteral("Enviar"));
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btEnviar, &QPushButton::clicked, this, [this] { btEnviarClick(); });
    // Connected only after the initial selections are made, so filling the combos does not fire
    // MontarAssunto; the constructor calls it once itself at the end.
    for (QComboBox* c : {cbTipoFiscal, cbMes, cbAno})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { MontarAssunto(); });
    // Without a main menu the path stays empty, and the recipients are then neither loaded here
    // nor saved after sending.
    if (frmMenu)
        arquivoConfig = frmMenu->arquivoCFG();
    if (!arquivoConfig.isEmpty())
        edDestinatario->setText(LerConfigTexto(kChaveDestinatarios, arquivoConfig, QString()));
    MontarAssunto();
    DefinirTamanho(560, 420);
}

// Overwrites the whole subject, including text the user typed, so a manual edit lasts only until
// the next change of type, month or year.
void TfrmEnvioCFe::MontarAssunto()
{
    edAssunto->setText(AssuntoEnvioFiscal(cbTipoFiscal->currentText(), cbMes->currentIndex() + 1, cbAno->currentText(), Projeto.sEmp));
}

void TfrmEnvioCFe::btEnviarClick()
{
    // Trimmed first, so a field holding only spaces counts as empty. The comma-separated list is
    // passed on as one string.
    const QString destinatarios = edDestinatario->text().trimmed();
    const QString assunto = edAssunto->text().trimmed();
    if (destinatarios.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("O destinatário não foi informado!"), plat::Icone::Aviso);
        edDestinatario->setFocus();
        return;
    }
    if (assunto.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("O assunto da mensagem não foi informado!"), plat::Icone::Aviso);
        edAssunto->setFocus();
        return;
    }
    const int ano = cbAno->currentText().toInt();
    const int mes = cbMes->currentIndex() + 1;
    const QDate inicio(ano, mes, 1);
    // Last day of the month, whatever its length: for February 2024, 1 March minus one day gives
    // 29 February.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const QString tipo = cbTipoFiscal->currentText();
    const TArquivosEnvioFiscal a = ArquivosEnvioFiscal(plat::PastaPrograma(), tipo, ano, mes);
    // mkpath also creates missing parent folders and accepts a folder that already exists, so
    // sending the same month again is fine.
    QDir().mkpath(a.pastaVenda);
    QDir().mkpath(a.pastaCancelamento);
    // An empty correction path means the type has no such folder; the packing and attaching steps
    // below test for it too.
    if (!a.pastaCorrecao.isEmpty())
        QDir().mkpath(a.pastaCorrecao);

    {
        // The report form lives only in this block, so it is destroyed before packing starts.
        TfrmRelatorioVendas relatorios(this, a.relatorioEmitidos);
        if (!relatorios.GeraRelatorioCFe(a.relatorioEmitidos, inicio, fim, tipo, true, a.pdfEmitidos, QStringLiteral("0"))) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Sem dados no período!"), plat::Icone::Aviso);
            return;
        }
        // The result is not tested, because a month without cancellations is still sent; the
        // attachment list checks whether the PDF exists.
        relatorios.GeraRelatorioCFe(a.relatorioCancelados, inicio, fim, tipo, true, a.pdfCancelados, QStringLiteral("0"));
    }

    const QString compactador = CaminhoCompactador();
    if (compactador.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Utilitário 7Zip não encontrado!"), plat::Icone::Aviso);
        return;
    }
    // The sales folder is always packed; the others only when they hold something.
    if (CompactarPasta(compactador, a.pastaVenda, a.zipVenda) != 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao compactar os arquivos de venda!"), plat::Icone::Erro);
        return;
    }
    // The content test comes first, so an empty folder skips the packer and raises no error. Zero
    // is the packer's success code.
    if (PastaComConteudo(a.pastaCancelamento) && CompactarPasta(compactador, a.pastaCancelamento, a.zipCancelamento) != 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao compactar os arquivos de cancelamento!"), plat::Icone::Erro);
        return;
    }
    if (!a.pastaCorrecao.isEmpty() && PastaComConteudo(a.pastaCorrecao)
        && CompactarPasta(compactador, a.pastaCorrecao, a.zipCorrecao) != 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao compactar os arquivos de correção!"), plat::Icone::Erro);
        return;
    }

    // The sales ZIP needs no existence test, since a packing failure has already returned above.
    QStringList anexos{a.zipVenda};
    for (const QString& f : {a.zipCancelamento, a.pdfEmitidos, a.pdfCancelados})
        if (QFile::exists(f))
            anexos << f;
    if (!a.zipCorrecao.isEmpty() && QFile::exists(a.zipCorrecao))
        anexos << a.zipCorrecao;
    // The first pair of parentheses fetches the current sender, the second calls it.
    EnvioEmail()(QStringLiteral("Kestrunova"), destinatarios, assunto, mmMensagem->toPlainText(), anexos, true);
    if (!arquivoConfig.isEmpty())
        GravarConfigTexto(kChaveDestinatarios, destinatarios, arquivoConfig);
}
