#pragma once
// The fixture of the NF-e services' tests: a component that signs and talks HTTPS with the HTTPS
// tests' certificate (its CA trusts the fake authority's server and the fake authority requires
// it), the fake authority's service table, the official schemas when present, a manual clock whose
// waits pass at once, and the log and status changes recorded.
#include <AutoridadeFalsa.h>
#include <ServidorHttpsTeste.h>

#include <VOZaDFeException.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServices.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include "NotaTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

using S = AutoridadeFalsa::Servico;
using Cenario = AutoridadeFalsa::Cenario;

class ServicosNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The service table's lookup reads the installed schema versions.
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): serviços não exercitados";
        plat::DefinirPastaPrograma(pasta.path());
        plat::DefinirRelogio(&relogio);
        nfe = std::make_unique<TVOZaNFe>();
        Configurar(moNFe, QStringLiteral("SP"));
    }
    void TearDown() override
    {
        nfe.reset();
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }

    void Configurar(TvovModeloDF modelo, const QString& uf, TvovVersaoDF versao = ve400)
    {
        const CertificadosHttps& c = CertificadosHttps::doProcesso();
        TConfiguracoesNFe& conf = nfe->Configuracoes();
        conf.Geral().SetModeloDF(modelo);
        conf.Geral().SetVersaoDF(versao);
        conf.Geral().SetSSLLib(libOpenSSL);
        conf.Geral().SetSSLXmlSignLib(xsLibXml2);
        conf.Geral().VersaoQRCode = veqr200;
        conf.Geral().SetIdCSC(QStringLiteral("1"));
        conf.Geral().SetCSC(kCSC);
        conf.Geral().RetirarAcentos = false;
        conf.Geral().Salvar = false;
        conf.Certificados().SetArquivoPFX(c.arquivo(QStringLiteral("cliente.pfx")));
        conf.Certificados().SetSenha(CertificadosHttps::senhaPFX());
        conf.WebServices().SetArquivoCA(c.arquivo(QStringLiteral("ca.pem")));
        conf.WebServices().SetTimeOut(20000);
        conf.WebServices().SetUF(uf);
        conf.WebServices().SetAmbiente(taHomologacao);
        conf.WebServices().SetParams(autoridade.TabelaServicos());
        conf.Arquivos().Salvar = false;
        conf.Arquivos().SetPathSalvar(pasta.filePath(QStringLiteral("docs/")));
        if (TemSchemas())
            conf.Arquivos().SetPathSchemas(PastaSchemas() + QLatin1Char('/'));
        nfe->CarregarParams(false);
        nfe->OnGerarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = false;
        };
        nfe->OnStatusChange = [this](TVOZaNFe& n) { status << n.Status(); };
    }

    // A note of the test company in RS, signed, as the component sends it.
    NotaFiscal& NotaAssinada(int nNF = 1234)
    {
        NotaFiscal& n = *nfe->NotasFiscais().Add();
        Preencher(n.NFe());
        n.NFe().Ide.nNF = nNF;
        n.NFe().Ide.cNF = 10000000 + nNF;
        n.Assinar();
        return n;
    }

    QString Mensagem(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EVOZaDFeException& e) {
            return e.mensagem();
        }
        return QStringLiteral("(nada)");
    }

    // xmlsec1's verdict with the CA of the certificate the services sign with.
    static QString XmlSecServicos(const QString& xml, const char* elemento = "infNFe")
    {
        return XmlSec(xml, elemento, CertificadosHttps::doProcesso().arquivo(QStringLiteral("ca.pem")));
    }

    QString W() const { return QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/"); }

    QTemporaryDir pasta;
    plat::RelogioManual relogio{QDateTime(QDate(2024, 3, 5), QTime(8, 10, 0))};
    AutoridadeFalsa autoridade;
    std::unique_ptr<TVOZaNFe> nfe;
    QStringList log;
    QList<TStatusVOZaNFe> status;
};

}  // namespace testsupport
