// The monthly dispatch of the fiscal files, on a program folder of its own with sample XML files
// and the real 7za: the folders and names of each type, the archives' entries, a second send adding
// to them, empty folders, the mail's subject and attachments, the stored recipients, and a packer
// that is missing or fails.
#include "Backup.h"
#include "EnvioArquivosFiscais.h"
#include "FixtureBackoffice.h"
#include "ServidorSMTPTeste.h"
#include "frmEnvioCFe.h"

#include <ConfigArquivo.h>
#include <EmailSMTP.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>

namespace {

// Runs the monthly dispatch form against real folders and reads back what it packed and mailed.
// The fixture stops the clock in April 2026 so that the form proposes March, seeds March sales,
// and replaces the form's shared mail function with a recorder that fills enviados and
// anexosEnviados. The last test puts the real function back and sends to a loopback server. Tests
// that need a working packer skip themselves when none is found. The mail function and the clock
// are global, so TearDown has to restore both.
QStringList entradasZip(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("7za"), {QStringLiteral("l"), QStringLiteral("-slt"), arquivo});
    p.waitForFinished(30000);
    QStringList r;
    // With -slt 7za prints one property to a line, and "Path = " is 7 characters long, hence
    // mid(7). The archive itself is listed with such a line too, so the one equal to arquivo is
    // left out.
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QStringLiteral("Path = ")) && l.mid(7) != arquivo)
            r << l.mid(7).trimmed();
    // Sorted so that the comparisons do not depend on the order in which the packer stored the
    // entries.
    r.sort();
    return r;
}

// Makes the missing folders first, since opening a file for writing does not. It returns void
// because ASSERT_TRUE needs that; a failed assertion leaves this helper, not the test that called
// it.
void escrever(const QString& arquivo, const QByteArray& dados)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

class EnvioCFe : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        Projeto.sEmp = QStringLiteral("EMPRESA UM");
        // One March sale of type SAT and one of type MFE, and none of NFCE. The summaries attached
        // for the first two and the "no data" answer for NFCE rest on this.
        banco->executar(QStringLiteral(
            "insert into venda (emp_001, ven_001, ven_004, ven_037, ven_038, tipofiscal, sit_001, ven_009, numero_cupom) values"
            " (1, 1, '2026-03-10 12:00', '2026-03-10 12:01', 'CFE1', 'SAT', 1, 10.00, 11),"
            " (1, 2, '2026-03-11 12:00', '2026-03-11 12:01', 'MFE1', 'MFE', 1, 20.00, 12)"));
        relogio = std::make_unique<plat::RelogioManual>(QDateTime(QDate(2026, 4, 15), QTime(9, 0)));
        plat::DefinirRelogio(relogio.get());
        // EnvioEmail() gives a reference to the function the forms share, so the original is kept
        // before it is overwritten. TearDown and the loopback test both need it.
        anterior = TfrmEnvioCFe::EnvioEmail();
        // Stands for a successful send without any network. enviados grows by one text per
        // message, while anexosEnviados is replaced and so describes the latest message alone.
        TfrmEnvioCFe::EnvioEmail() = [this](const QString& remetente, const QString& destinatarios, const QString& assunto,
                                            const QString&, const QStringList& anexos, bool) {
            enviados << (remetente + QLatin1Char('|') + destinatarios + QLatin1Char('|') + assunto);
            anexosEnviados = anexos;
            return true;
        };
        cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
        // The folder has to exist before the loopback test copies its CA file there, because
        // QFile::copy makes no folders.
        QDir().mkpath(QFileInfo(cfg).absolutePath());
    }
    void TearDown() override
    {
        TfrmEnvioCFe::EnvioEmail() = anterior;
        // The global clock points at the object held by relogio, which is destroyed with the
        // fixture, so the pointer is withdrawn here first.
        plat::DefinirRelogio(nullptr);
        TesteBackoffice::TearDown();
    }

    // tipo is the position in the combo box: the tests use 0 for SAT, 1 for NFCE and 3 for MFE.
    // The blanks around the address are deliberate, as the message and the stored setting are both
    // expected without them.
    std::unique_ptr<TfrmEnvioCFe> formulario(int tipo)
    {
        auto f = std::make_unique<TfrmEnvioCFe>(nullptr);
        f->arquivoConfig = cfg;
        f->cbTipoFiscal->setCurrentIndex(tipo);
        f->edDestinatario->setText(QStringLiteral(" contador@escritorio.com.br "));
        return f;
    }

    std::unique_ptr<plat::RelogioManual> relogio;
    TfrmEnvioCFe::TEnvioEmail anterior;
    QStringList enviados;
    QStringList anexosEnviados;
    QString cfg;
};

TEST_F(EnvioCFe, PastasENomesPorTipo)
{
    // Works on a made-up root because only the texts of the paths are compared. NFE and NFCE join
    // year and month in one folder (202603), while SAT and MFE nest them (2026/03); the month
    // keeps its leading zero in both.
    const TArquivosEnvioFiscal n = ArquivosEnvioFiscal(QStringLiteral("/P/"), QStringLiteral("NFE"), 2026, 3);
    EXPECT_EQ(n.pastaVenda, QStringLiteral("/P/NFe/NFeVenda/202603/"));
    EXPECT_EQ(n.zipVenda, QStringLiteral("/P/NFe/NFeVenda/202603/Enviados_03_2026.zip"));
    EXPECT_EQ(n.pdfEmitidos, QStringLiteral("/P/NFe/NFeVenda/202603/NFeVenda_03_2026.pdf"));
    EXPECT_EQ(n.pdfCancelados, QStringLiteral("/P/NFe/NFeVenda/202603/NFeCancelamento_03_2026.pdf"));
    EXPECT_EQ(n.zipCorrecao, QStringLiteral("/P/NFe/NFeCorrecao/202603/Correcao_03_2026.zip"));
    const TArquivosEnvioFiscal s = ArquivosEnvioFiscal(QStringLiteral("/P/"), QStringLiteral("SAT"), 2026, 3);
    EXPECT_EQ(s.pastaVenda, QStringLiteral("/P/CFeVenda/2026/03/"));
    EXPECT_EQ(s.pdfCancelados, QStringLiteral("/P/CFeCanc/2026/03/Cancelados_03_2026.pdf"));
    EXPECT_TRUE(s.pastaCorrecao.isEmpty());
    EXPECT_EQ(ArquivosEnvioFiscal(QStringLiteral("/P/"), QStringLiteral("MFE"), 2026, 3).pastaVenda,
              QStringLiteral("/P/MFE/MFEVenda/2026/03/"));
    EXPECT_EQ(ArquivosEnvioFiscal(QStringLiteral("/P/"), QStringLiteral("NFCE"), 2026, 3).pastaCancelamento,
              QStringLiteral("/P/NFCe/NFCeCancelamento/202603/"));

    // Opened on 15 January 2027: December of 2026.
    relogio->definir(QDateTime(QDate(2027, 1, 15), QTime(9, 0)));
    auto f = formulario(0);
    EXPECT_EQ(f->cbAno->count(), 2);
    EXPECT_EQ(f->cbAno->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(f->cbMes->currentText(), QStringLiteral("12 - Dezembro"));
    // Changing the type must rewrite the subject the form proposes, with the month and year
    // already chosen.
    f->cbTipoFiscal->setCurrentIndex(3);
    EXPECT_EQ(f->edAssunto->text(), QStringLiteral("Arquivos de Cupom Fiscal MFE 12/2026 - EMPRESA UM"));
}

TEST_F(EnvioCFe, CompactaAnexaEGuardaDestinatarios)
{
    if (CaminhoCompactador().isEmpty())
        GTEST_SKIP() << "7za não instalado";
    const TArquivosEnvioFiscal a = ArquivosEnvioFiscal(plat::PastaPrograma(), QStringLiteral("SAT"), 2026, 3);
    escrever(a.pastaVenda + QStringLiteral("CFe1.xml"), "<CFe>1</CFe>");
    escrever(a.pastaVenda + QStringLiteral("CFe2.xml"), "<CFe>2</CFe>");
    // A file that is not XML in the same folder, which must stay out of the archive.
    escrever(a.pastaVenda + QStringLiteral("nota.txt"), "fora");
    testsupport::RespondedorTeste resp;
    auto f = formulario(0);
    EXPECT_EQ(f->cbMes->currentText(), QStringLiteral("03 - Março"));
    f->btEnviarClick();
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados.at(0), QStringLiteral("Kestrunova|contador@escritorio.com.br|Arquivos de Cupom Fiscal SAT 03/2026 - EMPRESA UM"));
    // No cancelled documents and an empty cancellation folder: neither its archive nor its summary.
    EXPECT_EQ(anexosEnviados, (QStringList{a.zipVenda, a.pdfEmitidos}));
    // For SAT the summary of issued documents bears the archive's base name, with pdf in place of
    // zip.
    EXPECT_TRUE(QFile::exists(a.pastaVenda + QStringLiteral("Enviados_03_2026.pdf")));
    EXPECT_FALSE(QFile::exists(a.zipCancelamento));
    EXPECT_EQ(entradasZip(a.zipVenda), (QStringList{QStringLiteral("CFe1.xml"), QStringLiteral("CFe2.xml")}));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDEMAILENVIOCFE"), cfg), QStringLiteral("contador@escritorio.com.br"));

    // A second send adds to the archive.
    escrever(a.pastaVenda + QStringLiteral("CFe3.xml"), "<CFe>3</CFe>");
    f->btEnviarClick();
    EXPECT_EQ(entradasZip(a.zipVenda),
              (QStringList{QStringLiteral("CFe1.xml"), QStringLiteral("CFe2.xml"), QStringLiteral("CFe3.xml")}));

    // MFE with an empty sales folder: packed, and no archive goes out.
    auto m = formulario(3);
    m->btEnviarClick();
    const TArquivosEnvioFiscal b = ArquivosEnvioFiscal(plat::PastaPrograma(), QStringLiteral("MFE"), 2026, 3);
    // Two SAT messages and this one.
    ASSERT_EQ(enviados.size(), 3);
    EXPECT_FALSE(QFile::exists(b.zipVenda));
    EXPECT_EQ(anexosEnviados, (QStringList{b.zipVenda, b.pdfEmitidos}));

    // NFCE has no documents in March: nothing is packed or sent.
    auto n = formulario(1);
    resp.esperar();
    n->btEnviarClick();
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Sem dados no período!")});
    EXPECT_EQ(enviados.size(), 3);
}

TEST_F(EnvioCFe, CompactadorAusenteOuComErro)
{
    const TArquivosEnvioFiscal a = ArquivosEnvioFiscal(plat::PastaPrograma(), QStringLiteral("SAT"), 2026, 3);
    escrever(a.pastaVenda + QStringLiteral("CFe1.xml"), "<CFe>1</CFe>");
    testsupport::RespondedorTeste resp;
    // PATH belongs to the whole process, so it is put back straight after the click; otherwise
    // later lookups of 7za and of sh would fail as well.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nenhuma"));
    auto f = formulario(0);
    resp.esperar();
    f->btEnviarClick();
    qputenv("PATH", path);
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Utilitário 7Zip não encontrado!")});
    EXPECT_TRUE(enviados.isEmpty());

    // A packer that exits 2: the step's error and no mail.
    const QString falso = plat::CaminhoPrograma(QStringLiteral("7za/7za"));
    escrever(falso, "#!/bin/sh\nexit 2\n");
    // Without the execute permission the script could not be started, and its exit code 2 would
    // not be what is tested.
    QFile::setPermissions(falso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    resp.limpar();
    resp.esperar();
    // PATH is back by now, so a real 7za may be reachable. The script in the program folder has to
    // be the one that runs, or the packing would succeed and a message would go out.
    f->btEnviarClick();
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Erro ao compactar os arquivos de venda!")});
    EXPECT_TRUE(enviados.isEmpty());
    // The recipients are stored only once a message went out or was tried.
    EXPECT_TRUE(LerConfigTexto(QStringLiteral("EDEMAILENVIOCFE"), cfg).isEmpty());
}

// Through the real mail sender to the loopback mail server: the sender's name, the subject and the
// attachments in their order.
TEST_F(EnvioCFe, EnviaPeloServidorDeCorreio)
{
    if (CaminhoCompactador().isEmpty())
        GTEST_SKIP() << "7za não instalado";
    testsupport::Certificados certificados;
    ASSERT_TRUE(certificados.ok());
    testsupport::ServidorSMTP servidor(certificados, testsupport::ServidorSMTP::Opcoes());
    ASSERT_GT(servidor.porta(), 0);
    Projeto.MailHost = QStringLiteral("127.0.0.1");
    Projeto.MailPort = servidor.porta();
    Projeto.MailUsername = testsupport::kUsuario;
    Projeto.MailPassword = testsupport::kSenha;
    // The server's certificates are made for the test, so their CA is placed in the program folder
    // and named in the settings by a relative path, for the sender to check the connection
    // against.
    ASSERT_TRUE(QFile::copy(certificados.ca(), plat::CaminhoPrograma(QStringLiteral("CONF/ca-email.pem"))));
    GravarConfigTexto(QString::fromLatin1(kChaveCertificadoCAEmail), QStringLiteral("CONF/ca-email.pem"), cfg);
    // Puts the real sender back in place of the recorder, so enviados stays empty here and the
    // server's events are what is checked.
    TfrmEnvioCFe::EnvioEmail() = anterior;

    const TArquivosEnvioFiscal a = ArquivosEnvioFiscal(plat::PastaPrograma(), QStringLiteral("SAT"), 2026, 3);
    escrever(a.pastaVenda + QStringLiteral("CFe1.xml"), "<CFe>1</CFe>");
    testsupport::RespondedorTeste resp;
    auto f = formulario(0);
    resp.esperar();
    f->btEnviarClick();
    const auto mensagens = servidor.eventos(QStringLiteral("mensagem"));
    // On failure the form's own messages are printed, which tell why nothing arrived.
    ASSERT_EQ(mensagens.size(), 1) << resp.textos().join(u'|').toStdString();
    EXPECT_EQ(mensagens[0].value(QStringLiteral("de_nome")).toString(), QStringLiteral("Kestrunova"));
    EXPECT_EQ(mensagens[0].value(QStringLiteral("assunto")).toString(),
              QStringLiteral("Arquivos de Cupom Fiscal SAT 03/2026 - EMPRESA UM"));
    QStringList arquivos;
    // A part without a file name is the message's text; the others are the attachments, kept in
    // the order they were sent.
    for (const QJsonValue& p : mensagens[0].value(QStringLiteral("partes")).toArray())
        if (!p.toObject().value(QStringLiteral("arquivo")).isNull())
            arquivos << p.toObject().value(QStringLiteral("arquivo")).toString();
    EXPECT_EQ(arquivos, (QStringList{QStringLiteral("Enviados_03_2026.zip"), QStringLiteral("Enviados_03_2026.pdf")}));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDEMAILENVIOCFE"), cfg), QStringLiteral("contador@escritorio.com.br"));
}

}  // namespace
