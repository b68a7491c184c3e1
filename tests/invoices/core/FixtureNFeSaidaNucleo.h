#pragma once
// The outgoing NF-e on the fake tax authority: the notes' database with a company in São Paulo (city,
// CEP, CNPJ), a customer with a whole address, the terminal's settings naming the HTTPS tests'
// certificate, the component pointed at the fake authority and the official schemas, a clock on
// today whose waits pass at once, and the printouts counted instead of shown. On either start: the
// core's for the note's rules, the shell's for the list (FixtureNFeSaida.h).
#include "FixtureNotasNucleo.h"

#include <AutoridadeFalsa.h>
#include <RespondedorTeste.h>
#include <ServidorHttpsTeste.h>

#include <ConfigArquivo.h>
#include <ConfiguracaoNFeSaida.h>

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

using S = AutoridadeFalsa::Servico;
using Cenario = AutoridadeFalsa::Cenario;

// The official schemas of the NF-e 4.00, when the test data has them.
inline QString PastaSchemas() { return qEnvironmentVariable("KESTRUNOVA_TEST_SCHEMAS_NFE"); }
inline bool TemSchemas() { return !PastaSchemas().isEmpty() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v4.00.xsd")); }

// The printouts: previews and prints counted by their document's title.
struct ImpressoesContadas : plat::IImpressaoRelatorio {
    QStringList documentos;
    void imprimir(const plat::TRelatorio&, const QString& impressora, int) override { documentos << impressora; }
    bool visualizar(const plat::TRelatorio&, const QString&, int) override
    {
        documentos << QStringLiteral("preview");
        return false;
    }
};

// The fake authority as a test's NF-e components reach it: the service table pointing at it, its CA
// and the official schemas, with a clock on today whose waits pass at once and the printouts counted.
struct AutoridadeNFeTeste {
    void instalarRelogioEImpressao()
    {
        plat::DefinirRelogio(&relogio);
        anteriorImpressao = plat::DefinirImpressaoRelatorio(&impressoes);
    }
    void desinstalar()
    {
        DefinirAjusteNFeSaida({});
        plat::DefinirImpressaoRelatorio(anteriorImpressao);
        plat::DefinirRelogio(nullptr);
    }
    // The configurations of a component made to reach the fake authority.
    void apontar(TConfiguracoesNFe& c) const
    {
        c.WebServices().SetArquivoCA(ca);
        c.WebServices().SetParams(servicos);
        c.Arquivos().SetPathSchemas(PastaSchemas() + QLatin1Char('/'));
    }
    // The outgoing NF-e's component, as the list sets it up, made to reach it.
    void apontarNFeSaida()
    {
        ca = CertificadosHttps::doProcesso().arquivo(QStringLiteral("ca.pem"));
        servicos = autoridade.TabelaServicos();
        DefinirAjusteNFeSaida([this](TVOZaNFe& n) {
            apontar(n.Configuracoes());
            n.CarregarParams(false);
        });
    }

    plat::RelogioManual relogio{QDateTime::currentDateTime()};
    ImpressoesContadas impressoes;
    plat::IImpressaoRelatorio* anteriorImpressao = nullptr;
    AutoridadeFalsa autoridade;
    QStringList servicos;
    QString ca;
};

template <class Base>
class TesteNFeSaidaSobre : public TesteNotasSobre<Base>, protected AutoridadeNFeTeste {
protected:
    void SetUp() override
    {
        TesteNotasSobre<Base>::SetUp();
        instalarRelogioEImpressao();
        this->banco->executar(QStringLiteral(
            "insert into cidades values (200, 'SAO PAULO', '3.550.308', 26);"
            "update empresas set emp_004 = '11222333000181', emp_005 = '111222333444', emp_013 = '1133334444', "
            " cep_002 = '01001-000', cep_004 = 'PRACA DA SE', cep_003 = 'SE', emp_007 = '100', cid_001 = 200, "
            " crt_codigo = 3 where emp_001 = 1;"
            "update clientes set cep_003 = 'CENTRO', cid_001 = 200, cidade_desc = 'SAO PAULO', uf = 'SP', "
            " cep_002 = '01002-000', cli_004 = '52998224725', email = 'beto@example.com' where cli_001 = 6;"
            "update materiais set orm_codigo = 0, gtin = '7891234567895' where emp_001 = 1;"));
        if (!TemSchemas())
            return;
        const CertificadosHttps& c = CertificadosHttps::doProcesso();
        config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
        TArquivoConfig::CriarPrincipal(config, QStringLiteral("1.0.0.1"));
        texto("EDNFCECAMINHOCERTIFICADO", c.arquivo(QStringLiteral("cliente.pfx")));
        texto("EDNFCESENHACERTIFICADO", QString::fromLatin1(CertificadosHttps::senhaPFX()));
        texto("CBNFCEUF", QStringLiteral("SP"));
        GravarConfigInteiro(QStringLiteral("RGNFCETIPOAMB"), 1, config);
        GravarConfigInteiro(QStringLiteral("CBNFCEVERSAODF"), 3, config);
        apontarNFeSaida();
    }
    void TearDown() override
    {
        desinstalar();
        TesteNotasSobre<Base>::TearDown();
    }

    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, config); }

    // A note of customer 6 (São Paulo) issued today, with one line of product 1: quantity 1 at `total`.
    int notaPronta(int numero, int finalidade = 0, const char* total = "10.00")
    {
        const int id = this->nota(numero, finalidade == 8 || finalidade == 7 ? "1102" : "5102", finalidade, 6);
        this->linha(id, 1, total);
        this->banco->executar(QStringLiteral("update nota_saida set data_emissao = current_date, valor_produtos = %2, "
                                       "valor_total = %2, transp_modalidade = 9 where id_nota_saida = %1;"
                                       "update nota_saida_item set valor_base_pis_cofins = %2, cst_ipi = 53, cfop = "
                                       "'5102' where "
                                       "id_nota_saida = %1")
                            .arg(id)
                            .arg(QString::fromLatin1(total)));
        return id;
    }

    QString situacao(int id) { return this->valor(QStringLiteral("select id_situacao from nota_saida where id_nota_saida = %1").arg(id)); }
    QString estoque() { return this->valor(QStringLiteral("select string_agg(tipo_movimento || ' ' || quantidade::text || ' ' || observacao, '; ' order by id_movimentoestoque) from movimentoestoque")); }

    QString config;
};

}  // namespace testsupport
