// A shop set up on a fresh install through the program's own forms alone, on the base reference
// data the program carries: the company with its city typed by name and its tax regime on the
// settings form, a product with its fiscal codes on the product register, a customer with an address
// on the customer register. It issues its first NFC-e and its first outgoing NF-e on the fake
// authority, in the homologation environment a terminal starts with, and both documents carry the
// emitter's and the recipient's city, state and postal code as the official schema wants them.
#include "FixtureBackoffice.h"
#include "FixtureNFeSaida.h"
#include "frmDetalheNotaSaida.h"
#include "frmDetalheNotaSaidaItem.h"

#include <BuscaEndereco.h>
#include <frmConfiguracao.h>
#include <frmDetalheBairro.h>
#include <frmDetalheCategoria.h>
#include <frmDetalheCliente.h>
#include <frmDetalheProduto.h>
#include <frmDetalheUnidade.h>

#include <ArquivoBalanca.h>
#include <DadosBase.h>
#include <GerarNFCe.h>
#include <NFCe.h>
#include <VOZaIBPTax.h>

#include <QSpinBox>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

using namespace testsupport;

const QString kCSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");

// Types into a field and leaves it, as the user does.
void digitar(QLineEdit* e, const QString& texto)
{
    e->clear();
    Digitar(e, texto);
    emit e->editingFinished();
}

// The texts of the children of an element of the document (the first of that name).
QMap<QString, QString> grupo(const QString& xml, const QString& elemento)
{
    QMap<QString, QString> r;
    QXmlStreamReader x(xml);
    while (!x.atEnd() && !(x.isStartElement() && x.name() == elemento))
        x.readNext();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == elemento)
            break;
        if (x.isStartElement())
            r.insert(x.name().toString(), x.readElementText(QXmlStreamReader::SkipChildElements));
    }
    return r;
}

QString validar(const QString& xml, const QString& schema)
{
    TVOZaNFe nfe;
    nfe.Configuracoes().Geral().SetSSLLib(libOpenSSL);
    nfe.Configuracoes().Geral().SetSSLXmlSignLib(xsLibXml2);
    QString msg;
    return nfe.SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + schema, msg) ? QString() : msg;
}

QString ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class LojaNova : public TesteApp, protected AutoridadeNFeTeste {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): primeira nota não exercitada";
        CarregarDadosBase(*banco);
        PrimeiraConfiguracao();
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("ADMINISTRADOR");
        instalarRelogioEImpressao();
        apontarNFeSaida();
        DefinirAjusteNFCe([this](TNFCe& n) {
            apontar(n.Configuracoes());
            n.CarregarParams(false);
        });
    }
    void TearDown() override
    {
        DefinirAjusteNFCe({});
        desinstalar();
        TesteApp::TearDown();
    }

    // What the first set-up writes beside the base data: the company, the stock sector, the walk-in
    // customer and the administrator with every right.
    void PrimeiraConfiguracao()
    {
        banco->executar(QStringLiteral(
            "insert into empresas (emp_001, emp_002, emp_003, ramo_atividade, sit_001, dat_001_1, "
            "numero_comanda_inicio, numero_comanda_fim) "
            "values (1, 'MINHA EMPRESA', 'MINHA EMPRESA', 0, 4, localtimestamp, 1, 999);"
            "insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao) values (1, 1, 'GERAL', 4);"
            "insert into clientes (emp_001, cli_001, cli_002, cli_003, sit_001, b_limite_fiado) "
            "values (1, 0, '(GERAL)', '(GERAL)', 4, false);"
            "insert into usuarios (usu_001, usu_002, usu_003, sit_001, dat_001_1) "
            "values (1, 'ADMINISTRADOR', 'ADMIN', 4, localtimestamp);"));
        const QString direitos = banco->valor(QStringLiteral(
            "select string_agg(format('%I = true', column_name), ', ') from information_schema.columns "
            "where table_schema = current_schema() and table_name = 'usuarios' and data_type = 'boolean' "
            "and column_name like 'b\\_%' and column_name not like 'b\\_funcao\\_%'"));
        banco->executar(QStringLiteral("update usuarios set %1 where usu_001 = 1").arg(direitos));
    }

    QString valor(const QString& sql) { return banco->valor(sql); }
};

TEST_F(LojaNova, PrimeiraNFCeEPrimeiraNFeComOsEnderecosDosFormularios)
{
    RespondedorTeste r;
    const CertificadosHttps& cert = CertificadosHttps::doProcesso();

    // The company and the terminal's NF-e settings on the settings form; the environment is left as
    // the form proposes it.
    {
        TfrmConfiguracao f(nullptr, true, -1, false);
        f.show();
        f.executarFormShow();
        const auto campo = [&f](const char* coluna) { return static_cast<QLineEdit*>(f.CampoEmpresa(QString::fromLatin1(coluna))); };
        const auto combo = [](QWidget* w, const QVariant& dado) {
            auto* c = static_cast<QComboBox*>(w);
            ASSERT_GE(c->findData(dado), 0) << dado.toString().toStdString();
            c->setCurrentIndex(c->findData(dado));
        };
        campo("emp_002")->setText(QStringLiteral("BAR DA PRAÇA LTDA"));
        campo("emp_003")->setText(QStringLiteral("BAR DA PRAÇA"));
        combo(f.cbTipoDocumento, 1);
        digitar(f.edDocumento, QStringLiteral("11222333000181"));
        campo("emp_005")->setText(QStringLiteral("111222333444"));
        campo("emp_013")->setText(QStringLiteral("(11)3333-4444"));
        combo(f.CampoEmpresa(QStringLiteral("crt_codigo")), 1);
        digitar(f.edCidadeNome, QStringLiteral("São Paulo"));
        EXPECT_EQ(f.lbCidadeEstado->text() + QLatin1Char(' ') + f.lbCodIbge->text(), QStringLiteral("SP 3550308"));
        digitar(f.edCep, QStringLiteral("01001000"));
        campo("cep_004")->setText(QStringLiteral("PRAÇA DA SÉ"));
        campo("emp_007")->setText(QStringLiteral("100"));
        campo("cep_003")->setText(QStringLiteral("SÉ"));
        static_cast<QSpinBox*>(f.CampoEmpresa(QStringLiteral("serie_nfce")))->setValue(1);
        f.Controle<QLineEdit>(QStringLiteral("EDNFCECAMINHOCERTIFICADO"))->setText(cert.arquivo(QStringLiteral("cliente.pfx")));
        f.Controle<QLineEdit>(QStringLiteral("EDNFCESENHACERTIFICADO"))->setText(QString::fromLatin1(CertificadosHttps::senhaPFX()));
        auto* uf = f.Controle<QComboBox>(QStringLiteral("CBNFCEUF"));
        uf->setCurrentIndex(uf->findText(QStringLiteral("SP")));
        // The layout (4.00) and the receipt kind are the form's proposals, left as they are.
        EXPECT_EQ(f.Controle<QComboBox>(QStringLiteral("CBNFCEVERSAODF"))->currentIndex(), 3);
        EXPECT_EQ(f.Controle<QComboBox>(QStringLiteral("CBNFCETIPODANFE"))->currentIndex(), 4);
        f.Controle<QLineEdit>(QStringLiteral("EDNFCEIDTOKEN"))->setText(QStringLiteral("1"));
        f.Controle<QLineEdit>(QStringLiteral("EDNFCETOKEN"))->setText(kCSC);
        r.responderProxima(true);
        f.act_confirmarExecute();
        ASSERT_EQ(f.Tag, 1) << r.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma as alterações?")});
        r.limpar();
    }
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', c.cid_002, c.cid_003, e.cep_002, e.crt_codigo) from empresas e "
                                   "join cidades c on c.cid_001 = e.cid_001 where e.emp_001 = 1")),
              QStringLiteral("São Paulo/3550308/01001-000/1"));

    // The IBPT table the product register looks an NCM up in, imported from its published file as
    // the configuration tab's command imports it (the program carries the NCM list, not the rates).
    {
        QTemporaryDir pastaIbpt;
        const QString arquivo = pastaIbpt.filePath(QStringLiteral("ibpt.csv"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;"
                "chave;versao;fonte\r\n"
                "22030000;;0;Cervejas de malte;11.90;14.53;18.00;0.00;01/01/2026;31/12/2026;A1B2C3;26.1.A;IBPTax\r\n");
        f.close();
        TVOZaIBPTax tabela(nullptr);
        ASSERT_TRUE(tabela.AbrirTabela(arquivo));
        EXPECT_EQ(ImportarTabelaIBPT(banco->conexao(), tabela).inseridos, 1);
    }

    // A unit, a category, and the product with its fiscal codes: the preset the register offers for
    // a taxed sale, and the NCM looked up.
    {
        TfrmDetalheUnidade u(nullptr, 0);
        u.edUnidade->setText(QStringLiteral("UNIDADE"));
        u.edSigla->setText(QStringLiteral("UN"));
        u.btSalvarClick();
        TfrmDetalheCategoria c(nullptr, 0);
        c.edDescricao->setText(QStringLiteral("BEBIDAS"));
        c.btSalvarClick();
    }
    int produto = 0;
    {
        TfrmDetalheProduto p(nullptr, 0);
        const auto escolher = [&p](const char* coluna, const QVariant& dado) {
            QComboBox* cb = p.Combo(QString::fromLatin1(coluna));
            ASSERT_NE(cb, nullptr) << coluna;
            ASSERT_GE(cb->findData(dado), 0) << coluna;
            cb->setCurrentIndex(cb->findData(dado));
            emit cb->activated(cb->currentIndex());
        };
        const auto texto = [&p](const char* coluna, const QString& t) {
            QLineEdit* e = p.Edit(QString::fromLatin1(coluna));
            ASSERT_NE(e, nullptr) << coluna;
            e->setText(t);
            emit e->editingFinished();
        };
        texto("mat_003", QStringLiteral("CERVEJA LATA 350ML"));
        escolher("cat_001", 1);
        escolher("uni_001", 1);
        escolher("id_setor", 1);
        texto("mat_008", QStringLiteral("8,50"));
        // No CEST is carried for it: the register says so and keeps the NCM.
        r.esperar();
        texto("ncm", QStringLiteral("22030000"));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("CEST para o NCM informado não encontrada(o)!")});
        r.limpar();
        p.btTributado->click();
        p.btSalvarClick();
        produto = valor(QStringLiteral("select max(mat_001) from materiais where emp_001 = 1")).toInt();
    }
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', ncm, orm_codigo, cfop_consumidor, cst_consumidor, cso_codigo, "
                                   "pis_codigo_saida, cof_codigo_saida) from materiais where mat_001 = %1")
                        .arg(produto)),
              QStringLiteral("22030000|0|5102|0|102|49|49"));

    // The district with its delivery fee, and the customer with the address typed: a postal code
    // the empty table lacks, and the city by name.
    {
        TfrmDetalheBairro b(nullptr, 0);
        b.edBairro->setText(QStringLiteral("CENTRO"));
        b.edTaxa->setText(QStringLiteral("5,00"));
        b.btSalvarClick();
    }
    int cliente = 0;
    {
        TfrmDetalheCliente c(nullptr, 0);
        c.edNome->setText(QStringLiteral("maria da silva"));
        digitar(c.edDocumento, QStringLiteral("529.982.247-25"));
        digitar(c.edCEP, QStringLiteral("01002-000"));
        c.edEndereco->setText(QStringLiteral("rua direita"));
        c.edNumero->setText(QStringLiteral("250"));
        c.edComplemento->setText(QStringLiteral("APTO 12"));
        digitar(c.edBairro, QStringLiteral("1"));
        digitar(c.edCidadeNome, QStringLiteral("sao paulo"));
        EXPECT_EQ(c.edUF->text() + QLatin1Char(' ') + c.edIBGE->text(), QStringLiteral("SP 3550308"));
        c.btSalvarClick();
        cliente = c.cli_001();
    }
    ASSERT_GT(cliente, 0);
    // The two postal codes typed, each kept for the next address of it.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(concat_ws('/', p.cep_002, p.cep_004, p.cep_003, c.cid_003), ', ' "
                                   "order by p.cep_002) from ceps p join cidades c on c.cid_001 = p.cid_001")),
              QStringLiteral("01001-000/PRAÇA DA SÉ/SÉ/3550308, 01002-000/RUA DIREITA/CENTRO/3550308"));
    ASSERT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();

    // The NFC-e of a closed sale of the customer (the closing is not what is tried here: its rows are
    // written as the closing writes them).
    banco->executar(QStringLiteral(
        "insert into formapgto (emp_001, for_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
        "insert into venda (emp_001, ven_001, cli_001, sit_001) values (1, 1, %1, 4);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
        "values (1, 1, 1, %2, 2, 8.50, 17.00, 4);"
        "insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, sit_001) values (1, 1, 1, 0, 0, 4);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (1, 1, 1, 17.00, 1)")
                        .arg(cliente)
                        .arg(produto));
    {
        GerarNFCe g;
        ASSERT_TRUE(g.Autorizar(1, 1, false)) << g.mensagem.toStdString();
    }
    const QDateTime emissao = QDateTime::fromString(
        valor(QStringLiteral("select to_char(ven_037, 'YYYY-MM-DD\"T\"HH24:MI:SS') from venda where ven_001 = 1")), Qt::ISODate);
    const QString nfce = ler(TNFCe::ArquivoDocumento(TNFCe::PastaVenda(), emissao,
                                                      valor(QStringLiteral("select ven_038 from venda where ven_001 = 1"))));
    ASSERT_FALSE(nfce.isEmpty());

    // The outgoing NF-e typed on the note editor, which proposes series 1, and sent from the list.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaSaidaItem"), [produto](QDialog* d) {
        auto* i = static_cast<TfrmDetalheNotaSaidaItem*>(d);
        i->Definir(QStringLiteral("id_material"), produto);
        i->Definir(QStringLiteral("quantidade"), QVariant::fromValue(D("3")));
        i->Definir(QStringLiteral("cst_ipi"), 53);
        i->btSalvarClick();
        return i->result();
    });
    int nota = 0;
    {
        TfrmDetalheNotaSaida n(nullptr, 1, 0);
        EXPECT_EQ(n.edSerie->text(), QStringLiteral("1"));
        n.edCliente->setText(QString::number(cliente));
        emit n.edCliente->editingFinished();
        n.edCFOP->setText(QStringLiteral("5102"));
        emit n.edCFOP->editingFinished();
        r.responderProxima(true);
        n.btAdicionarItemClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A nota atual deve ser salva para poder inserir os itens, gostaria "
                                                         "de salvar agora?")});
        r.limpar();
        n.btSalvarClick();
        nota = n.IdNota();
    }
    ASSERT_GT(nota, 0);
    {
        RespondedorTeste semMensagens;
        TfrmControleNotaFiscalSaida l(nullptr, 1);
        l.btPesquisarClick();
        SelecionarNota(l, nota);
        l.btEnviarNFEClick();
    }
    ASSERT_EQ(valor(QStringLiteral("select id_situacao from nota_saida where id_nota_saida = %1").arg(nota)), QStringLiteral("11"));
    const QString nfe = ler(TfrmControleNotaFiscalSaida::ArquivoXML(
        QDate::currentDate(), valor(QStringLiteral("select chave_autorizacao from nota_saida where id_nota_saida = %1").arg(nota))));
    ASSERT_FALSE(nfe.isEmpty());

    // Both documents: the whole document valid in the schema, and the two address groups.
    const struct {
        const char* nome;
        const QString& xml;
        const char* modelo;
    } documentos[] = {{"NFC-e", nfce, "65"}, {"NF-e", nfe, "55"}};
    for (const auto& d : documentos) {
        SCOPED_TRACE(d.nome);
        EXPECT_EQ(validar(d.xml, QStringLiteral("procNFe_v4.00.xsd")), QString());
        EXPECT_EQ(grupo(d.xml, QStringLiteral("ide")).value(QStringLiteral("mod")), QString::fromLatin1(d.modelo));
        EXPECT_EQ(grupo(d.xml, QStringLiteral("ide")).value(QStringLiteral("tpAmb")), QStringLiteral("2"));
        EXPECT_EQ(grupo(d.xml, QStringLiteral("ide")).value(QStringLiteral("serie")), QStringLiteral("1"));
        EXPECT_EQ(grupo(d.xml, QStringLiteral("emit")).value(QStringLiteral("CRT")), QStringLiteral("1"));
        const QMap<QString, QString> emitente = grupo(d.xml, QStringLiteral("enderEmit"));
        EXPECT_EQ(emitente.value(QStringLiteral("xLgr")), QStringLiteral("PRAÇA DA SÉ"));
        EXPECT_EQ(emitente.value(QStringLiteral("cMun")), QStringLiteral("3550308"));
        EXPECT_EQ(emitente.value(QStringLiteral("xMun")), QStringLiteral("São Paulo"));
        EXPECT_EQ(emitente.value(QStringLiteral("UF")), QStringLiteral("SP"));
        EXPECT_EQ(emitente.value(QStringLiteral("CEP")), QStringLiteral("01001000"));
        const QMap<QString, QString> dest = grupo(d.xml, QStringLiteral("enderDest"));
        EXPECT_EQ(dest.value(QStringLiteral("xLgr")), QStringLiteral("RUA DIREITA"));
        EXPECT_EQ(dest.value(QStringLiteral("nro")), QStringLiteral("250"));
        EXPECT_EQ(dest.value(QStringLiteral("xBairro")), QStringLiteral("CENTRO"));
        EXPECT_EQ(dest.value(QStringLiteral("cMun")), QStringLiteral("3550308"));
        EXPECT_EQ(dest.value(QStringLiteral("xMun")), QStringLiteral("SÃO PAULO"));
        EXPECT_EQ(dest.value(QStringLiteral("UF")), QStringLiteral("SP"));
        EXPECT_EQ(dest.value(QStringLiteral("CEP")), QStringLiteral("01002000"));
        EXPECT_EQ(grupo(d.xml, QStringLiteral("dest")).value(QStringLiteral("CPF")), QStringLiteral("52998224725"));
    }
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
}

}  // namespace
