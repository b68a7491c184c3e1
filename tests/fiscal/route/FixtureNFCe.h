/*
 * SetUp points the process-wide hooks (clock, print queue, component adjustment, program folder)
 * at objects the fixture owns, writes the settings file and seeds the register. A test then
 * inserts a sale with criarVenda and issues it with emitir, and the adjustment hook wires the
 * TNFCe it receives to the fake authority and the schemas. The outcome is read back from the
 * database, from the filed document through Documento, and from the counters in ReciboContado.
 * TearDown takes the hooks away before the objects behind them are destroyed.
 */
#pragma once
// The generator's tests: a fresh database with a company of São Paulo and its register, a program
// folder whose settings name the HTTPS tests' certificate, the fake authority with its service table,
// the official schemas, and sales built row by row.
#include <AutoridadeFalsa.h>
#include <BancoTeste.h>
#include <RespondedorTeste.h>
#include <ServidorHttpsTeste.h>

#include "NotaTeste.h"

#include <GerarNFCe.h>
#include <NFCe.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace testsupport {

using S = AutoridadeFalsa::Servico;
using Cenario = AutoridadeFalsa::Cenario;

// A document read with XPath (prefix n for the NF-e namespace).
class Documento {
public:
    // A text that does not parse leaves both pointers null: valido() is then false and the readers
    // answer without touching libxml2. The prefix has to be registered because XPath 1.0 knows no
    // default namespace, so "//NFe" finds nothing where "//n:NFe" does.
    explicit Documento(const QString& xml)
    {
        const QByteArray b = xml.toUtf8();
        // The length is in UTF-8 bytes, not in QString characters, which differ as soon as there
        // is an accent. XML_PARSE_NONET keeps the parser from fetching anything over the network.
        m_doc = xmlReadMemory(b.constData(), int(b.size()), "doc.xml", nullptr, XML_PARSE_NONET);
        if (m_doc) {
            m_ctx = xmlXPathNewContext(m_doc);
            xmlXPathRegisterNs(m_ctx, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
        }
    }
    // The context points into the document, so it goes first.
    ~Documento()
    {
        if (m_ctx)
            xmlXPathFreeContext(m_ctx);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    bool valido() const { return m_doc != nullptr; }
    // Gives the string value of the expression. A node set yields its first node in document
    // order, and an empty one yields "", so a missing element and an empty element look the same
    // here; contar tells them apart. The two texts in parentheses mark a document that did not
    // parse and an expression that is not valid.
    QString texto(const QString& xpath) const
    {
        if (!m_ctx)
            return QStringLiteral("(sem documento)");
        xmlXPathObjectPtr o = xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), m_ctx);
        if (!o)
            return QStringLiteral("(xpath)");
        xmlChar* s = xmlXPathCastToString(o);
        const QString r = QString::fromUtf8(reinterpret_cast<const char*>(s));
        // libxml2 allocated this string; r already holds its own copy.
        xmlFree(s);
        xmlXPathFreeObject(o);
        return r;
    }
    // XPath gives the count as text, so three matches arrive as "3". The marker texts of texto()
    // are not numbers and become 0, hence a document that did not parse counts 0 for any
    // expression.
    int contar(const QString& xpath) const { return texto(QStringLiteral("count(") + xpath + QLatin1Char(')')).toInt(); }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

// The print queue: counts the receipts printed and keeps the tax estimates the receipt was given.
struct ReciboContado : plat::IImpressaoRelatorio {
    // These are static so that tests and the adjustment hook reach them without the object; they
    // outlive a test, which is why SetUp resets the counter, the failure switch and the component.
    static inline int impressos = 0;
    static inline bool falhar = false;
    // Holds what the latest print saw, in the order estimate, federal, municipal.
    static inline QList<plat::Decimal> tributos;
    // Not owned. The hook sets it to the TNFCe it last adjusted, which must still be alive when
    // imprimir runs.
    static inline TNFCe* componente = nullptr;
    void imprimir(const plat::TRelatorio&, const QString&, int copias) override
    {
        // Taken before the simulated failure, so a test of a broken printer can still check the
        // estimates.
        if (componente)
            tributos = {componente->Recibo().vTribEst, componente->Recibo().vTribFed, componente->Recibo().vTribMun};
        // Thrown ahead of the count: a failed print adds nothing to impressos.
        if (falhar)
            throw plat::Erro(QStringLiteral("impressora desligada"));
        // Counts copies, not calls: one print of 2 copies adds 2.
        impressos += copias;
    }
    bool visualizar(const plat::TRelatorio&, const QString&, int) override { return false; }
};

// Amounts are text so that they reach the database as exact decimals. The total is that of the
// whole line, and criarVenda derives the unit price: quantity "4" with total "10.00" is stored at
// 2.50 each. The material must be one that semear inserts, 1 or 2.
struct ItemTeste {
    int material = 1;
    const char* quantidade = "1";
    const char* total = "10.00";
};

// forma is the for_001 of a payment form seeded by semear, 1 to 5; the default is cash.
struct PagamentoTeste {
    int forma = 1;
    const char* valor = "10.00";
};

class EmissaoNFCe : public ::testing::Test {
public:
    void SetUp() override
    {
        // Comes before any hook or database is touched. GoogleTest still runs TearDown after a
        // skip, which works because banco is then null and clearing the hooks needs nothing set.
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): emissão não exercitada";
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        // Projeto is global, so values left by an earlier test are cleared before company 1 is
        // chosen, the one semear inserts and emitir passes.
        ZerarProjeto();
        Projeto.iEmp = 1;
        // Created here and not as a plain member, so a skipped test needs no database.
        banco = std::make_unique<BancoTeste>(testsupport::PapelBanco::Login);
        plat::DefinirRelogio(&relogio);
        ReciboContado::impressos = 0;
        ReciboContado::falhar = false;
        ReciboContado::componente = nullptr;
        plat::DefinirImpressaoRelatorio(&fila);
        const CertificadosHttps& c = CertificadosHttps::doProcesso();
        ca = c.arquivo(QStringLiteral("ca.pem"));
        // Creates the settings file that the texto and inteiro calls below write into.
        TArquivoConfig::CriarPrincipal(config(), QStringLiteral("1.0.0.1"));
        texto("EDNFCECAMINHOCERTIFICADO", c.arquivo(QStringLiteral("cliente.pfx")));
        texto("EDNFCESENHACERTIFICADO", QString::fromLatin1(CertificadosHttps::senhaPFX()));
        texto("CBNFCEUF", QStringLiteral("SP"));
        inteiro("RGNFCETIPOAMB", 1);
        inteiro("CBNFCEVERSAODF", 3);
        inteiro("CBNFCETIPODANFE", 4);
        texto("EDNFCEIDTOKEN", QStringLiteral("1"));
        texto("EDNFCETOKEN", kCSC);
        servicos = autoridade.TabelaServicos();
        // The lambda captures the fixture and not copies, so a test may still change ca, servicos
        // or ajusteExtra after SetUp and the next component adjusted gets the new values.
        // ajusteExtra runs last and can therefore override anything set here.
        DefinirAjusteNFCe([this](TNFCe& n) {
            n.Configuracoes().WebServices().SetArquivoCA(ca);
            n.Configuracoes().WebServices().SetParams(servicos);
            n.Configuracoes().Arquivos().SetPathSchemas(PastaSchemas() + QLatin1Char('/'));
            n.CarregarParams(false);
            ReciboContado::componente = &n;
            if (ajusteExtra)
                ajusteExtra(n);
        });
        semear();
    }
    // The hooks go first: the lambda holds this fixture, and the clock and print queue are its
    // members, so a hook left in place would point at destroyed objects once the test ends.
    void TearDown() override
    {
        DefinirAjusteNFCe({});
        plat::DefinirImpressaoRelatorio(nullptr);
        plat::DefinirRelogio(nullptr);
        banco.reset();
        plat::DefinirPastaPrograma(QString());
    }

    // The helpers below all write to this one path, so a test can also use them after SetUp to
    // change a setting before it issues.
    QString config() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, config()); }
    void inteiro(const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, config()); }
    void logico(const char* chave, bool valor) { GravarConfigLogico(QString::fromLatin1(chave), valor, config()); }

    void executar(const QString& sql) { banco->executar(sql); }
    QString valor(const QString& sql) { return banco->valor(sql); }

    void semear()
    {
        // Rows come after those they refer to. The company starts with NFC-e number 41, the value
        // contador() gives before anything is issued, and its city code is stored with dots.
        // Material 1 has no GTIN and material 2 has one; payment forms 2 and 3 are two cards
        // sharing one sfi_codigo.
        executar(QStringLiteral(
            "insert into estados (est_001, est_003) values (35, 'SP');"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3.550.308', 35),"
            " (2, 'CAMPINAS', '3509502', 35);"
            "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, emp_013, cep_002, cep_004, cep_003,"
            " emp_007, emp_008, cid_001, crt_codigo, numero_nfce, serie_nfce, sit_001)"
            " values (1, 'EMPRESA TESTE LTDA', 'BAR DO TESTE', '11222333000181', '111222333444', '12345', '1133334444',"
            " '01001-000', 'PRACA DA SE', 'SE', '100', 'LOJA 2', 1, 1, 41, 1, 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, gtin, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor,"
            " cso_codigo, icms, redbasecalcicms, redbasecalcst, pis_codigo_saida, pis, cof_codigo_saida, cofins, sit_001)"
            " values (1, 1, 'REFRIGERANTE LATA', null, 1, '22021000', '5102', 0, 0, 102, 0, 0, 0, 49, 0, 49, 0, 4),"
            " (1, 2, 'CERVEJA LONG NECK', '7891234567895', 1, '22030000', '5102', 0, 0, 102, 0, 0, 0, 49, 0, 49, 0, 4);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1),"
            " (1, 2, 'VISA CREDITO', 3), (1, 3, 'MASTER CREDITO', 3), (1, 4, 'MASTER DEBITO', 4), (1, 5, 'VALE REFEICAO', 7);"));
    }

    // A closed sale: its items (state 4), its closing row and one closing line per payment.
    void criarVenda(int venda, const QList<ItemTeste>& itens, const QList<PagamentoTeste>& pagamentos,
                    const char* desconto = "0", const char* acrescimo = "0", const QString& cpf = QString())
    {
        plat::Conexao& c = banco->conexao();
        plat::Consulta v(&c);
        v.definirSQL(QStringLiteral("insert into venda (emp_001, ven_001, sit_001) values (1, :v, 4)"));
        v.parametro(QStringLiteral("v"), venda);
        v.executar();
        // Item numbers start at 1 in list order; the payments restart the same counter below.
        int n = 0;
        for (const ItemTeste& it : itens) {
            plat::Consulta q(&c);
            // The unit price is total divided by quantity: "3" for "10.00" stores 3.333... while
            // the total stays 10.00. nullif turns a quantity of 0 into null, so the price becomes
            // null instead of the insert failing on a division by zero.
            q.definirSQL(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                                        " values (1, :v, :i, :m, :q::numeric, :t::numeric / nullif(:q::numeric, 0), :t::numeric, 4)"));
            q.parametro(QStringLiteral("v"), venda);
            q.parametro(QStringLiteral("i"), ++n);
            q.parametro(QStringLiteral("m"), it.material);
            q.parametro(QStringLiteral("q"), QString::fromLatin1(it.quantidade));
            q.parametro(QStringLiteral("t"), QString::fromLatin1(it.total));
            q.executar();
        }
        plat::Consulta e(&c);
        // The closing row takes the sale's number as its own, which is why the payment lines below
        // use :v as enc_001. enc_006 is the surcharge and enc_007 the discount, the reverse of the
        // parameter order.
        e.definirSQL(QStringLiteral("insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, ven_cpfconsum, sit_001)"
                                    " values (1, :v, :v, :a::numeric, :d::numeric, :cpf, 4)"));
        e.parametro(QStringLiteral("v"), venda);
        e.parametro(QStringLiteral("a"), QString::fromLatin1(acrescimo));
        e.parametro(QStringLiteral("d"), QString::fromLatin1(desconto));
        // No CPF is stored as null, not as an empty text.
        e.parametro(QStringLiteral("cpf"), cpf.isEmpty() ? QVariant() : QVariant(cpf));
        e.executar();
        n = 0;
        // Payments are not compared with the item total, so a test can build a sale whose amounts
        // disagree.
        for (const PagamentoTeste& p : pagamentos) {
            plat::Consulta q(&c);
            q.definirSQL(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
                                        " values (1, :v, :i, :valor::numeric, :f)"));
            q.parametro(QStringLiteral("v"), venda);
            q.parametro(QStringLiteral("i"), ++n);
            q.parametro(QStringLiteral("valor"), QString::fromLatin1(p.valor));
            q.parametro(QStringLiteral("f"), p.forma);
            q.executar();
        }
    }

    // The cause of a failed issue, or the result's texts.
    QString emitir(int venda, bool contingencia = false, GerarNFCe* gerador = nullptr)
    {
        // Each call gets a new generator unless the test passes one in order to reuse it or
        // inspect it afterwards.
        GerarNFCe proprio;
        GerarNFCe& g = gerador ? *gerador : proprio;
        try {
            const bool ok = g.Autorizar(venda, 1, contingencia);
            // The message is filled in last, so a percent sign inside it is not taken for a
            // placeholder.
            return QStringLiteral("%1 %2 %3").arg(ok ? QStringLiteral("true") : QStringLiteral("false")).arg(g.codigoRet).arg(g.mensagem);
        } catch (const std::exception& e) {
            // An exception becomes text as well, so a test compares a single string whichever way
            // the issue ended.
            return QStringLiteral("ERRO ") + QString::fromUtf8(e.what());
        }
    }

    QString chave(int venda) { return valor(QStringLiteral("select coalesce(ven_038, '') from venda where ven_001 = %1").arg(venda)); }
    QString pendente(int venda)
    {
        return valor(QStringLiteral("select coalesce(nfce_chave_pendente, '') from venda where ven_001 = %1").arg(venda));
    }
    int contador() { return valor(QStringLiteral("select numero_nfce from empresas where emp_001 = 1")).toInt(); }
    // 0 stands for a sale with no number.
    int numeroCupom(int venda)
    {
        return valor(QStringLiteral("select coalesce(numero_cupom, 0) from venda where ven_001 = %1").arg(venda)).toInt();
    }

    // The document filed for the sale, found by the name rebuilt from its emission time and key.
    QString documentoArquivado(int venda, bool contingencia = false)
    {
        // The time comes without zone or fraction of a second, and Qt reads such a text as local
        // time.
        const QDateTime emissao = QDateTime::fromString(
            valor(QStringLiteral("select to_char(ven_037, 'YYYY-MM-DD\"T\"HH24:MI:SS') from venda where ven_001 = %1").arg(venda)),
            Qt::ISODate);
        // The flag must match how the sale was issued, as it chooses the folder searched.
        QFile f(TNFCe::ArquivoDocumento(contingencia ? TNFCe::PastaContingencia() : TNFCe::PastaVenda(), emissao, chave(venda)));
        // No file gives an empty text, which Documento reports as not valid.
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

    // Empty when the document is valid, otherwise the validator's message, so a failed comparison
    // shows the cause. This component is created directly, so it sets its own libraries and takes
    // only the schema folder from the tests.
    QString Schema(const QString& xml, const QString& arquivo)
    {
        TVOZaNFe nfe;
        nfe.Configuracoes().Geral().SetSSLLib(libOpenSSL);
        nfe.Configuracoes().Geral().SetSSLXmlSignLib(xsLibXml2);
        QString msg;
        return nfe.SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + arquivo, msg) ? QString() : msg;
    }

    QTemporaryDir pasta;
    std::unique_ptr<BancoTeste> banco;
    // A fixed start keeps times taken from this clock independent of the day the tests run.
    plat::RelogioManual relogio{QDateTime(QDate(2024, 3, 5), QTime(8, 10, 0))};
    AutoridadeFalsa autoridade;
    QStringList servicos;
    QString ca;
    // Empty by default; a test assigns it before issuing.
    std::function<void(TNFCe&)> ajusteExtra;
    RespondedorTeste respondedor;
    ReciboContado fila;
};

}  // namespace testsupport
