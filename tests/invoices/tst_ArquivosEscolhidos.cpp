// The files a user picks, each read up to its reader's cap: a file one byte over it is refused
// unread, by every reader, with the message that names the file and the cap, and the screens that
// pick them show that message. The files over the cap are sparse: they hold no data.
#include "FixtureBackoffice.h"
#include "ImportacaoNFeEntrada.h"
#include "frmControleNotaFiscalEntradaImportacao.h"
#include "frmControleNotaFiscalSaida.h"

#include <Arquivos.h>
#include <DialogoArquivo.h>
#include <RespondedorTeste.h>
#include <VOZaDFeSSL.h>
#include <VOZaIBPTax.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovConsultasNFe.h>
#include <vovEnvEventoNFe.h>
#include <vovLeitor.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A file of `tamanho` bytes that begins with `inicio` and holds no data after it.
QString Esparso(const QTemporaryDir& pasta, const QString& nome, const QByteArray& inicio, qint64 tamanho)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inicio);
    EXPECT_TRUE(f.resize(tamanho));
    return caminho;
}

QString Mensagem(const QString& caminho, const char* limite)
{
    return QStringLiteral("O arquivo \"%1\" tem mais de %2.").arg(caminho, QLatin1String(limite));
}

}  // namespace

class ArquivosEscolhidos : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        ASSERT_TRUE(pasta.isValid());
    }
    QTemporaryDir pasta;
};

// Every reader of a picked file, one byte over its cap.
TEST_F(ArquivosEscolhidos, CadaLeitorRecusaOArquivoAcimaDoLimite)
{
    const auto certificado = [](TSSLCryptLib biblioteca) {
        return [biblioteca](const QString& caminho) {
            TDFeSSL ssl;
            ssl.SetSSLCryptLib(biblioteca);
            ssl.SetArquivoPFX(caminho);
            ssl.CarregarCertificado();
        };
    };
    const struct {
        const char* leitor;
        qint64 limite;
        const char* texto;
        QByteArray inicio;
        std::function<void(const QString&)> ler;
    } casos[] = {
        {"NF-e", TLeitor::kTamanhoMaximoArquivo, "10 MiB", "<NFe>",
         [](const QString& c) { TVOZaNFe().NotasFiscais().LoadFromFile(c); }},
        {"evento", TLeitor::kTamanhoMaximoArquivo, "10 MiB", "<procEventoNFe>",
         [](const QString& c) { TVOZaNFe().EventoNFe().LerXML(c); }},
        {"inutilização", TLeitor::kTamanhoMaximoArquivo, "10 MiB", "<procInutNFe>",
         [](const QString& c) { TVOZaNFe().InutNFe().LerXML(c); }},
        {"NF-e de fornecedor", nfentrada::kTamanhoMaximoXML, "10 MiB", "<nfeProc>",
         [](const QString& c) { nfentrada::TImportacaoNFeEntrada(1).CarregarArquivo(c); }},
        {"tabela IBPT", TVOZaIBPTax::kTamanhoMaximoArquivo, "64 MiB", "codigo;ex;tipo;descricao\r\n",
         [](const QString& c) { TVOZaIBPTax().AbrirTabela(c); }},
        {"certificado", TDFeSSL::kTamanhoMaximoPFX, "1 MiB", "0\x82", certificado(cryOpenSSL)},
        {"certificado do repositório", TDFeSSL::kTamanhoMaximoPFX, "1 MiB", "0\x82", certificado(cryWinCrypt)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leitor);
        const QString caminho = Esparso(pasta, QString::fromUtf8(c.leitor), c.inicio, c.limite + 1);
        try {
            c.ler(caminho);
            ADD_FAILURE() << "read";
        } catch (const plat::EArquivoGrandeDemais& e) {
            EXPECT_EQ(e.mensagem(), Mensagem(caminho, c.texto));
        }
    }
}

// The screens that pick a file show the refusal: the DANFE from an XML for each kind of file it
// tells by its start, and the supplier import inside its own message.
TEST_F(ArquivosEscolhidos, AsTelasMostramARecusa)
{
    const QString grande = Esparso(pasta, QStringLiteral("grande.xml"), {}, TLeitor::kTamanhoMaximoArquivo + 1);
    QString escolhido = grande;
    const plat::ManipuladorArquivo anterior = plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return escolhido; });
    for (const char* inicio : {"<nfeProc>", "<procEventoNFe>", "<procInutNFe>"}) {
        SCOPED_TRACE(inicio);
        Esparso(pasta, QStringLiteral("grande.xml"), inicio, TLeitor::kTamanhoMaximoArquivo + 1);
        testsupport::RespondedorTeste r;
        r.esperar();
        ImprimirDANFEDeXML();
        EXPECT_EQ(r.textos(), QStringList{Mensagem(grande, "10 MiB")});
    }

    inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
    banco->executar(QStringLiteral("update usuarios set b_acesso_nfe = true where usu_001 = 1"));
    TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
    testsupport::RespondedorTeste r;
    r.esperar();
    f.CarregarArquivo(grande);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi possível carregar este arquivo, certifique-se de que o XML é de "
                                                     "uma nota válida!\r\nDetalhes do erro: \r\n")
                                      + Mensagem(grande, "10 MiB")});
    EXPECT_FALSE(f.importacao.carregada);
    plat::DefinirManipuladorArquivo(anterior);
}
