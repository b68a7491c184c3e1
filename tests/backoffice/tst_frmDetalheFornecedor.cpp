// The supplier register: the type rule, the document checks and duplicates, the address from the
// postal code and the city (typed by name too), the postal code kept with the address, the key
// stored, and the register behind its interface.
#include "FixtureBackoffice.h"
#include "frmBuscafornecedores.h"
#include "frmDetalheFornecedor.h"

#include <BuscaEndereco.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Suppliers are entered by filling the form's edits and calling its change slots, which check the
// document and look up the city and the postal code; the saved rows are then read with SQL.
// Lookups put their result in the form's own edits, so what one fills or leaves empty decides what
// the next may fill. Questions are answered by a RespondedorTeste, queued before the slot that
// asks. Where the register is opened modally, a handler registered under the form's class name
// acts as the user and gives the dialog's result.
class Fornecedor : public TesteBackoffice {
protected:
    // Fills only the two names. A new supplier is of type J, so the caller still has to set a CNPJ
    // before saving.
    void novoFornecedor(TfrmDetalheFornecedor& f, const QString& nome)
    {
        f.edFornecedor->setText(nome);
        f.edRazaoSocial->setText(nome + QStringLiteral(" LTDA"));
    }
};

TEST_F(Fornecedor, NovoComecaJuridicoESemCNPJNaoGrava)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheFornecedor f(nullptr, 0);
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    // The letter to store is in the item's data, apart from its position: index 0 is J here, and
    // index 1, chosen below, is the natural person.
    EXPECT_EQ(f.cxDBRadioGroup1->currentData().toString(), QStringLiteral("J"));
    EXPECT_TRUE(f.edCNPJ->isEnabled());
    EXPECT_FALSE(f.edCPF->isEnabled());
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("1"));  // provisional
    novoFornecedor(f, QStringLiteral("ACME"));
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    ASSERT_EQ(r.textos(), QStringList{QStringLiteral("O CNPJ não foi informado!")});
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    // The refusal comes before anything is written.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from fornecedor")), QStringLiteral("0"));

    // A natural person needs the CPF, and the CNPJ edit is then off.
    f.cxDBRadioGroup1->setCurrentIndex(1);
    f.cxDBRadioGroup1Click();
    EXPECT_FALSE(f.edCNPJ->isEnabled());
    EXPECT_TRUE(f.edCPF->isEnabled());
    r.limpar();
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O CPF não foi informado!")});
}

TEST_F(Fornecedor, DocumentoInvalidoEDuplicado)
{
    // The two rows separate the checks. The CNPJ of company 1 is already stored and also fails its
    // check digits, so it can raise both questions; the one of company 2 is valid and must raise
    // none, because duplicates are looked for only within the form's company.
    banco->executar(QStringLiteral(
        "insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, tipo_pessoa, cnpj, id_situacao) "
        "values (1, 7, 'JA CADASTRADO', 'JA CADASTRADO LTDA', 'J', '12345678000190', 4),"
        " (2, 8, 'OUTRA EMPRESA', 'OUTRA', 'J', '11222333000181', 4)"));
    const QString invalido = QStringLiteral("O CNPJ informado é inválido! Deseja continuar com o registro mesmo assim?");
    const QString duplicado = QStringLiteral("O CNPJ informado já está cadastrado para o fornecedor: \r\n7 - JA "
                                             "CADASTRADO\r\nDeseja continuar com o registro mesmo assim?");
    // respostas are the answers in the order asked, true for Yes, and perguntas the questions
    // expected. campoDepois is the edit afterwards: digits only when the document is kept, empty
    // when an answer was No.
    const struct {
        const char* descricao;
        const char* digitado;
        QList<bool> respostas;
        QStringList perguntas;
        const char* campoDepois;
    } casos[] = {
        // 12.345.678/0001-90 has a wrong check digit: Yes still looks for the duplicate.
        {"invalid, yes, duplicate, yes", "12.345.678/0001-90", {true, true}, {invalido, duplicado}, "12345678000190"},
        {"invalid, yes, duplicate, no", "12345678000190", {true, false}, {invalido, duplicado}, ""},
        {"invalid, no", "12345678000190", {false}, {invalido}, ""},
        // Valid, and stored only in another company.
        {"valid, of another company", "11.222.333/0001-81", {}, {}, "11222333000181"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        testsupport::RespondedorTeste r;
        // One answer is queued for each expected question. In the third case a single No ends the
        // check, so the duplicate is not asked about; in the last nothing is queued because
        // nothing may be asked.
        for (bool sim : c.respostas)
            r.responderProxima(sim);
        TfrmDetalheFornecedor f(nullptr, 0);
        f.edCNPJ->setText(QString::fromUtf8(c.digitado));
        f.qrCadastrocnpjChange();
        EXPECT_EQ(r.textos(), c.perguntas);
        // The punctuation is dropped on the way: 12.345.678/0001-90 stays in the edit as
        // 12345678000190.
        EXPECT_EQ(f.edCNPJ->text(), QString::fromUtf8(c.campoDepois));
    }
}

TEST_F(Fornecedor, CEPPreencheSoOsCamposVaziosECidadeSegue)
{
    testsupport::RespondedorTeste r;
    {
        // Each block builds a new form, so the address found here cannot count as already filled
        // in the next one.
        TfrmDetalheFornecedor f(nullptr, 0);
        f.edCEP->setText(QStringLiteral("30110-000"));
        f.qrCadastroendereco_cepChange();
        EXPECT_EQ(f.edIdCidade->text(), QStringLiteral("100"));
        EXPECT_EQ(f.edLogradouro->text(), QStringLiteral("AVENIDA AFONSO PENA"));
        EXPECT_EQ(f.edBairro->text(), QStringLiteral("SAVASSI"));
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("BELO HORIZONTE"));
        EXPECT_EQ(f.edUF->text(), QStringLiteral("MG"));
    }
    {
        TfrmDetalheFornecedor f(nullptr, 0);
        // The city is set before the postal code on purpose: 30110-000 belongs to city 100, as the
        // first block shows, and must not replace 200.
        f.edIdCidade->setText(QStringLiteral("200"));
        f.qrCadastroid_cidadeChange();
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("SAO PAULO"));
        EXPECT_EQ(f.edUF->text(), QStringLiteral("SP"));
        f.edLogradouro->setText(QStringLiteral("RUA JA DIGITADA"));
        f.edBairro->setText(QStringLiteral("CENTRO"));
        f.edCEP->setText(QStringLiteral("30110-000"));
        f.qrCadastroendereco_cepChange();
        // City, street and district were all filled, so the lookup changes none of them, and the
        // city name stays in step with its code.
        EXPECT_EQ(f.edIdCidade->text(), QStringLiteral("200"));
        EXPECT_EQ(f.edLogradouro->text(), QStringLiteral("RUA JA DIGITADA"));
        EXPECT_EQ(f.edBairro->text(), QStringLiteral("CENTRO"));
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("SAO PAULO"));

        // A city that does not exist, or a code that is no number, is not found.
        for (const char* codigo : {"999", "abc"}) {
            r.limpar();
            r.esperar();
            // Text that is no number ends like an unknown code, with the same message and an
            // emptied edit, not with a conversion error.
            f.edIdCidade->setText(QString::fromLatin1(codigo));
            f.qrCadastroid_cidadeChange();
            EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cidade não encontrada(o)!")});
            EXPECT_TRUE(f.edIdCidade->text().isEmpty());
        }
    }
}

TEST_F(Fornecedor, DoisTerminaisGravamChavesDistintasECadaUmMostraASua)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheFornecedor f(nullptr, 0);
    // Fatal, because the other terminal has to insert exactly this key for the clash to happen.
    ASSERT_EQ(f.edCodigo->text(), QStringLiteral("1"));
    novoFornecedor(f, QStringLiteral("PRIMEIRO"));
    f.edCNPJ->setText(QStringLiteral("11222333000181"));
    // Another terminal saves its supplier with the code this form shows.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    plat::Consulta q(outro.get());
    q.definirSQL(QStringLiteral("insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, "
                                "tipo_pessoa, cnpj, id_situacao) values (1, 1, 'DO OUTRO', 'DO OUTRO', 'J', "
                                "'11444777000161', 4)"));
    q.executar();
    // The code shown at opening is only a proposal. The save finds 1 taken, stores the supplier as
    // 2, and the form then shows the key really stored with the typed name still in place.
    f.btSalvarClick();
    EXPECT_EQ(f.id_fornecedor(), 2);
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(f.edFornecedor->text(), QStringLiteral("PRIMEIRO"));
    // The user and the status were not typed: the save adds them. Selecting key 2 also shows that
    // the data went under the key the form reports.
    EXPECT_EQ(valor(QStringLiteral("select nome_fantasia || '/' || cnpj || '/' || id_usuario_cadastro || '/' || "
                                   "id_situacao from fornecedor where id_fornecedor = 2")),
              QStringLiteral("PRIMEIRO/11222333000181/1/4"));
}

TEST_F(Fornecedor, InterfaceDevolveOFornecedorGravado)
{
    testsupport::RespondedorTeste r;
    // The handler runs in place of the modal dialog and receives it already built. The cast holds
    // because the registration is under this class's name.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheFornecedor"), [](QDialog* d) {
        auto* f = static_cast<TfrmDetalheFornecedor*>(d);
        f->edFornecedor->setText(QStringLiteral("NOVO"));
        f->edRazaoSocial->setText(QStringLiteral("NOVO LTDA"));
        f->edCNPJ->setText(QStringLiteral("11.222.333/0001-81"));
        f->btSalvarClick();
        return int(QDialog::Accepted);
    });
    // An accepted register returns the key of the supplier just saved, 1 in an empty table.
    EXPECT_EQ(AbrirDetalheFornecedor(nullptr, 0), 1);
    EXPECT_EQ(valor(QStringLiteral("select cnpj from fornecedor where id_fornecedor = 1")),
              QStringLiteral("11222333000181"));
    // Registering again under the same name replaces the handler above, so from here on the dialog
    // is closed without saving.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheFornecedor"), [](QDialog*) {
        return int(QDialog::Rejected);
    });
    // 0 tells the caller that no supplier was saved.
    EXPECT_EQ(AbrirDetalheFornecedor(nullptr, 0), 0);

    // The picker's button opens the register on a new supplier.
    int abertos = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheFornecedor"), [&](QDialog* d) {
        ++abertos;
        EXPECT_EQ(static_cast<TfrmDetalheFornecedor*>(d)->Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
        return int(QDialog::Rejected);
    });
    TfrmBuscafornecedores busca(nullptr);
    EXPECT_EQ(busca.windowTitle(), QStringLiteral("Pesquisa fornecedor"));
    busca.btCadastraCliente->click();
    // Without this count the test would pass even if the button opened nothing, since the check on
    // the form's state sits inside the handler.
    EXPECT_EQ(abertos, 1);
}

// The city typed by name brings its state and IBGE code; the supplier's new postal code is kept at
// save, and the next supplier of that code gets the fields it still lacks.
TEST_F(Fornecedor, CidadePeloNomeECEPGuardadoComOEndereco)
{
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheFornecedor f(nullptr, 0);
        novoFornecedor(f, QStringLiteral("ATACADO"));
        f.edCNPJ->setText(QStringLiteral("11222333000181"));
        // Part of the name in lower case is enough to find the city.
        Digitar(f.edCidade, QStringLiteral("belo hor"));
        // Fatal, because Escolher(0) needs a first suggestion. The suggestion carries the state,
        // but only the name goes into the city edit.
        ASSERT_EQ(f.cidadePorNome->sugestoes(), QStringList{QStringLiteral("BELO HORIZONTE - MG")});
        f.cidadePorNome->Escolher(0);
        EXPECT_EQ(f.edIdCidade->text(), QStringLiteral("100"));
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("BELO HORIZONTE"));
        EXPECT_EQ(f.edUF->text(), QStringLiteral("MG"));
        EXPECT_EQ(f.edCodigoIBGE->text(), QStringLiteral("3106200"));
        // This postal code is not stored yet. The lookup only puts the hyphen in, shows no message
        // and leaves the chosen city alone, so street and district are typed by hand afterwards.
        f.edCEP->setText(QStringLiteral("30130100"));
        f.qrCadastroendereco_cepChange();
        EXPECT_EQ(f.edCEP->text(), QStringLiteral("30130-100"));
        f.edLogradouro->setText(QStringLiteral("RUA DA BAHIA"));
        f.edBairro->setText(QStringLiteral("CENTRO"));
        f.btSalvarClick();
        EXPECT_EQ(f.id_fornecedor(), 1);
    }
    // concat_ws skips nulls, so a field that was not saved would shorten the text and fail the
    // comparison.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', endereco_cep, endereco_cidade, endereco_uf, codigo_ibge, id_cidade) "
                                   "from fornecedor")),
              QStringLiteral("30130-100/BELO HORIZONTE/MG/3106200/100"));
    // The filter leaves out the postal code that was there before the test. The remaining row was
    // made by saving the supplier, with the city kept as its key, 100.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', cep_002, cep_004, cep_003, cid_001) from ceps where cep_001 <> 1")),
              QStringLiteral("30130-100/RUA DA BAHIA/CENTRO/100"));
    TfrmDetalheFornecedor f(nullptr, 0);
    novoFornecedor(f, QStringLiteral("DISTRIBUIDORA"));
    f.edCNPJ->setText(QStringLiteral("11444777000161"));
    f.edCEP->setText(QStringLiteral("30130-100"));
    f.qrCadastroendereco_cepChange();
    // None of the five edits was typed in this form, so each value comes from the address the
    // first supplier left behind.
    EXPECT_EQ(f.edLogradouro->text() + QLatin1Char('/') + f.edBairro->text() + QLatin1Char('/') + f.edCidade->text()
                  + QLatin1Char('/') + f.edUF->text() + QLatin1Char('/') + f.edCodigoIBGE->text(),
              QStringLiteral("RUA DA BAHIA/CENTRO/BELO HORIZONTE/MG/3106200"));
    f.btSalvarClick();
    // One row was there at the start and one came from the first supplier. Saving a second
    // supplier with the same postal code adds no other.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ceps")), QStringLiteral("2"));
    // The responder covers the whole test, so this also shows that the unknown postal code and
    // both saves raised no message; the texts are printed if one did.
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
}

}  // namespace
