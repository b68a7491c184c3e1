// The operations on an authorised outgoing NF-e, on the fake authority: the cancellation (its
// justification, the event filed by its registration's month, the stock reversed, a database failure
// finished by a second "Cancelar" without sending), the correction letter, the printing of a note
// cancelled a month after its emission and of one whose XML must be downloaded, the e-mail composer,
// the voiding form and the report; and the note made from a budget.
#include "FixtureNFeSaida.h"

#include <frmEnvioEmail.h>
#include <frmInutilizacaoNFCe.h>
#include <frmMemo.h>

#include <Modal.h>

#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace testsupport;

class OperacoesNFe : public TesteNFeSaida {
protected:
    void SetUp() override
    {
        TesteNFeSaida::SetUp();
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): operações não exercitadas";
    }
    // A note sent and authorised through the list.
    int autorizada(TfrmControleNotaFiscalSaida& l, int numero)
    {
        const int id = notaPronta(numero);
        l.btPesquisarClick();
        selecionar(l, id);
        RespondedorTeste r;
        l.btEnviarNFEClick();
        EXPECT_EQ(situacao(id), QStringLiteral("11"));
        return id;
    }
    void justificar(const QString& texto)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [texto, this](QDialog* d) {
            auto* m = static_cast<TfrmMemo*>(d);
            janelas << m->windowTitle();
            m->Memo1->setPlainText(texto);
            m->btConfirmaClick();
            return m->result();
        });
    }
    QString chave(int id) { return valor(QStringLiteral("select chave_autorizacao from nota_saida where id_nota_saida = %1").arg(id)); }
    QStringList arquivos(const QString& pasta)
    {
        QStringList a;
        QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            a << QDir(pasta).relativeFilePath(it.next());
        a.sort();
        return a;
    }
    QStringList janelas;
};

TEST_F(OperacoesNFe, CancelamentoJustificativaEventoArquivadoEstoqueEstornado)
{
    auto l = lista();
    const int id = autorizada(*l, 150);
    const QString k = chave(id);
    {
        justificar(QStringLiteral("  12345678901234  "));
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!")});
        EXPECT_EQ(janelas, QStringList{QStringLiteral("Justificativa para cancelamento de Nota de Saída")});
    }
    EXPECT_TRUE(autoridade.pedidos(S::Evento).isEmpty());
    // Not registered: nothing written.
    autoridade.roteirizar(S::Evento, [] {
        Cenario c;
        c.cStatProt = {573};
        c.xMotivo = QStringLiteral("Duplicidade de evento");
        return c;
    }());
    justificar(QStringLiteral(" 123456789012345 "));
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        ASSERT_EQ(r.textos().size(), 1);
        EXPECT_TRUE(r.textos().first().startsWith(
            QStringLiteral("Erro ao cancelar NFe! Detalhes do erro:\r\nCódigo do erro: 573\r\n")))
            << r.textos().first().toStdString();
    }
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
    {
        RespondedorTeste r;
        l->btCancelarNFClick();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(situacao(id), QStringLiteral("2"));
    const QString id_evento = QStringLiteral("110111") + k + QStringLiteral("01");
    EXPECT_EQ(valor(QStringLiteral("select chave_cancelamento || ' ' || (data_cancelamento = current_date)::text from "
                                   "nota_saida where id_nota_saida = %1")
                        .arg(id)),
              id_evento + QStringLiteral(" true"));
    // Filed under the month of its registration, the source gone.
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(arquivos(l->path_cancelamento), QStringList{mes + QLatin1Char('/') + id_evento + QStringLiteral("-procEventoNFe.xml")});
    EXPECT_TRUE(arquivos(notasaida::PastaEvento()).filter(id_evento).isEmpty());
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1; E 1.000 Nota: %1").arg(id));
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta nota já foi cancelada!")});
    }
}

TEST_F(OperacoesNFe, FalhaDoBancoAposORegistroTerminadaSemNovoEnvio)
{
    auto l = lista();
    const int id = autorizada(*l, 160);
    banco->executar(QStringLiteral(
        "create function falha_cancelamento() returns trigger language plpgsql as $$ begin "
        "if new.id_situacao = 2 then raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger tg_falha before update on nota_saida for each row execute function falha_cancelamento()"));
    justificar(QStringLiteral("Cliente desistiu da compra"));
    const QString id_evento = QStringLiteral("110111") + chave(id) + QStringLiteral("01");
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        ASSERT_EQ(r.textos().size(), 1);
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Erro ao cancelar NFe! Detalhes do erro:\r\n")));
        EXPECT_TRUE(r.textos().first().contains(id_evento));
        EXPECT_TRUE(r.textos().first().contains(QStringLiteral("disco cheio")));
    }
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1").arg(id));
    const qsizetype enviados = autoridade.pedidos(S::Evento).size();
    banco->executar(QStringLiteral("drop trigger tg_falha on nota_saida"));
    janelas.clear();
    {
        RespondedorTeste r;
        l->btCancelarNFClick();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(janelas.isEmpty());  // no justification asked
    EXPECT_EQ(autoridade.pedidos(S::Evento).size(), enviados);
    EXPECT_EQ(situacao(id), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("select chave_cancelamento from nota_saida where id_nota_saida = %1").arg(id)), id_evento);
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1; E 1.000 Nota: %1").arg(id));
}

TEST_F(OperacoesNFe, CartaDeCorrecaoSequenciaETexto)
{
    auto l = lista();
    const int id = autorizada(*l, 170);
    justificar(QStringLiteral("curta demais"));
    {
        RespondedorTeste r;
        r.esperar();
        l->Cartadecorreo1Click();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário uma correção com  mais 15 caracteres!")});
        EXPECT_EQ(janelas, QStringList{QStringLiteral("Correção a ser considerada")});
    }
    for (int sequencia : {1, 2}) {
        justificar(QStringLiteral("Endereço de entrega: Rua B, %1").arg(sequencia * 100));
        RespondedorTeste r;
        l->Cartadecorreo1Click();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(valor(QStringLiteral("select carta_correcao_sequencial || ' ' || carta_correcao from nota_saida where "
                                       "id_nota_saida = %1")
                            .arg(id)),
                  QStringLiteral("%1 Endereço de entrega: Rua B, %2").arg(sequencia).arg(sequencia * 100));
    }
    const QList<AutoridadeFalsa::Pedido> eventos = autoridade.pedidos(S::Evento);
    ASSERT_EQ(eventos.size(), 2);
    EXPECT_TRUE(eventos.last().dados.contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_TRUE(eventos.last().dados.contains(QStringLiteral("<tpEvento>110110</tpEvento>")));
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(arquivos(l->path_correcao),
              (QStringList{mes + QStringLiteral("/110110") + chave(id) + QStringLiteral("01-procEventoNFe.xml"),
                           mes + QStringLiteral("/110110") + chave(id) + QStringLiteral("02-procEventoNFe.xml")}));
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
}

// Cancelled a month after its emission: the event is found under the cancellation's month.
TEST_F(OperacoesNFe, ImprimirCanceladaUmMesDepoisEBaixarOXmlQueFalta)
{
    auto l = lista();
    const int id = autorizada(*l, 180);
    const QString k = chave(id);
    const QString xml = TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k);
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(f.readAll());
    f.close();

    // The XML missing: No prints nothing; Yes downloads it and prints the DANFE.
    ASSERT_TRUE(QFile::remove(xml));
    impressoes.documentos.clear();
    {
        RespondedorTeste r;
        r.responderProxima(false);
        l->btImprimirClick();
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("O arquivo XML desta nota não foi encontrado")));
    }
    EXPECT_TRUE(impressoes.documentos.isEmpty());
    {
        RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        l->btImprimirClick();
        EXPECT_EQ(r.textos().last(), QStringLiteral("Não foi possível baixar o XML desta nota da SEFAZ."));
    }
    EXPECT_TRUE(impressoes.documentos.isEmpty());
    autoridade.roteirizar(S::Distribuicao, [&] {
        Cenario c;
        c.documentos = {{QStringLiteral("000000000000001"), QStringLiteral("procNFe_v4.00.xsd"), conteudo}};
        return c;
    }());
    {
        RespondedorTeste r;
        r.responderProxima(true);
        l->btImprimirClick();
        EXPECT_EQ(r.textos().size(), 1) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(impressoes.documentos.size(), 1);
    EXPECT_TRUE(QFile::exists(xml));
    EXPECT_TRUE(autoridade.pedidos(S::Distribuicao).last().dados.contains(k));

    justificar(QStringLiteral("Cliente desistiu da compra"));
    {
        RespondedorTeste r;
        l->btCancelarNFClick();
    }
    ASSERT_EQ(situacao(id), QStringLiteral("2"));
    banco->executar(QStringLiteral("update nota_saida set data_emissao = data_emissao - interval '1 month' where "
                                   "id_nota_saida = %1")
                        .arg(id));
    impressoes.documentos.clear();
    {
        RespondedorTeste r;
        l->btImprimirClick();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(impressoes.documentos.size(), 1);
    // Without the filed event: its message.
    for (const QString& a : arquivos(l->path_cancelamento))
        QFile::remove(QDir(l->path_cancelamento).filePath(a));
    {
        RespondedorTeste r;
        r.esperar();
        l->btImprimirClick();
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Não foi possível carregar o xml de cancelamento no caminho ")));
    }
}

TEST_F(OperacoesNFe, EmailComDanfeEXmlEOPdfApagado)
{
    auto l = lista();
    const int id = autorizada(*l, 190);
    const QString k = chave(id);
    Projeto.sEmp = QStringLiteral("EMPRESA UM");
    const QString pdf = plat::CaminhoPrograma(QStringLiteral("tmp/")) + k + QStringLiteral("-nfe.pdf");
    for (bool enviar : {false, true}) {
        QStringList anexos;
        QString assunto, corpo, para;
        bool pdfExistia = false;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmEnvioEmail"), [&](QDialog* d) {
            auto* e = static_cast<TfrmEnvioEmail*>(d);
            for (const TfrmEnvioEmail::TAnexo& a : e->cdsAnexos())
                anexos << a.caminho;
            assunto = e->edAssunto->text();
            corpo = e->meMensagem->toPlainText();
            para = e->edDestinatario->text();
            pdfExistia = QFile::exists(pdf);
            return int(enviar ? QDialog::Accepted : QDialog::Rejected);
        });
        RespondedorTeste r;
        l->Enviarporemail1Click();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(assunto, QStringLiteral("Envio de Nota fiscal Eletrônica"));
        EXPECT_EQ(para, QStringLiteral("beto@example.com"));
        EXPECT_EQ(corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QStringLiteral("EMPRESA UM\n\nSegue anexo o arquivo Danfe da nota fiscal  190\n\nMensagem automática, não "
                                 "responda a este email"));
        ASSERT_EQ(anexos.size(), 2);
        EXPECT_TRUE(anexos.at(0).endsWith(k + QStringLiteral("-nfe.pdf")));
        EXPECT_EQ(anexos.at(1), TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k));
        EXPECT_TRUE(pdfExistia);
        EXPECT_FALSE(QFile::exists(pdf)) << enviar;
    }
    // Only authorised notes.
    const int digitada = notaPronta(191);
    l->btPesquisarClick();
    selecionar(*l, digitada);
    RespondedorTeste r;
    r.esperar();
    l->Enviarporemail1Click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Essa nota não foi autorizada, não será possível o envio!")});
}

class FormulariosLigados : public TesteNFeSaida {};

TEST_F(FormulariosLigados, InutilizacaoComNFEERelatorio15)
{
    QString modelo, serie;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmInutilizacaoNFCe"), [&](QDialog* d) {
        auto* f = static_cast<TfrmInutilizacaoNFCe*>(d);
        modelo = f->edModelo->text();
        serie = f->edSerie->text();
        return int(QDialog::Rejected);
    });
    RespondedorTeste r;
    auto l = lista();
    l->Inutilizao1Click();
    EXPECT_EQ(modelo, QStringLiteral("55"));
    EXPECT_EQ(serie, QStringLiteral("2"));
    int relatorio = -1;
    QWidget* dono = nullptr;
    AbrirRelatorioVendas anterior = DefinirAbrirRelatorioVendas([&](QWidget* w, int n) {
        dono = w;
        relatorio = n;
    });
    l->btRelatorioClick();
    DefinirAbrirRelatorioVendas(anterior);
    EXPECT_EQ(relatorio, 15);
    EXPECT_EQ(dono, l.get());
}

}  // namespace
