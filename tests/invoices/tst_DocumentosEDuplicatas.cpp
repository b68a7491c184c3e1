// The referenced documents and instalments of an outgoing note: the key's length, the fiscal-printer
// numbers, the remainder a new instalment proposes, the value refused, and the header's refusal once
// the instalments reach the note's total.
#include "FixtureNotas.h"
#include "frmDetalheNotaSaida.h"
#include "frmDetalheNotaSaidaDocReferenciado.h"
#include "frmDetalheNotaSaidaDuplicata.h"

#include <EdicaoNumero.h>

#include <Modal.h>
#include <Relogio.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Sets the widgets of the note's detail dialogs, calls their click methods directly, then reads
// the saved rows back with SQL. Both tests make a note with nota() and hand its id to a dialog
// together with an item number: 0 starts a new line, an existing number opens that line. A refusal
// is checked through the message RespondedorTeste collected and through Aborta around the click.
// The second test ends in the header form, where a modal handler stands in for the instalment
// dialog.
class DocumentosDuplicatas : public TesteNotas {};

TEST_F(DocumentosDuplicatas, ChaveENumerosDoECF)
{
    const int id = nota(300);
    // A null mensagem marks a case that must save; the others must leave no row. The two accepted
    // cases therefore become items 1 and 2 of the same note, whatever was refused between them.
    const struct {
        const char* tipo;
        int chave;
        const char* ecf;
        const char* coo;
        const char* mensagem;
    } casos[] = {
        {"NFE", 43, "", "", "A chave da NFe/SAT é inválida!"},
        {"NFE", 44, "", "", nullptr},
        {"ECF", 0, "", "12", "Informe o número do ECF!"},
        {"ECF", 0, "0", "12", "Informe o número do ECF!"},
        {"ECF", 0, "3", "", "Informe o número do cupom!"},
        {"ECF", 0, "3", "12", nullptr},
    };
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.chave) + " " + c.ecf + " " + c.coo);
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaidaDocReferenciado f(nullptr, id, 0);
        f.cbTipoDoc->setCurrentIndex(f.cbTipoDoc->findData(QString::fromLatin1(c.tipo)));
        // Builds a key of that many nines, so the accepted 44 nines exercise the length and
        // nothing else about the key; 0 gives an empty text.
        f.edChaveNFe->setText(QString(c.chave, QLatin1Char('9')));
        f.edNumeroECF->setText(QString::fromLatin1(c.ecf));
        f.edNumeroCupom->setText(QString::fromLatin1(c.coo));
        if (c.mensagem) {
            r.esperar();
            EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
            EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
        } else {
            f.btSalvarClick();
            EXPECT_EQ(f.Tag, 1);
            ++linhas;
        }
    }
    // Concatenating a null would make the whole string null, hence the coalesce on the columns a
    // document type leaves empty.
    EXPECT_EQ(v(QStringLiteral("select string_agg(item || ':' || tipo_doc || ':' || coalesce(length(chave_nfe), 0) || ':' || "
                               "coalesce(numero_ecf, 0) || ':' || coalesce(numero_cupom_ecf, 0), ' ' order by item) "
                               "from nota_saida_doc_referenciado where id_nota_saida = %1 and id_situacao = 4")
                    .arg(id)),
              "1:NFE:44:0:0 2:ECF:0:3:12");
    // An existing line opens for editing.
    TfrmDetalheNotaSaidaDocReferenciado f(nullptr, id, 2);
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
    EXPECT_EQ(f.edNumeroCupom->text(), QStringLiteral("12"));
}

TEST_F(DocumentosDuplicatas, DuplicataPropoeORestoERecusaZero)
{
    const int id = nota(310);
    banco->executar(QStringLiteral("update nota_saida set valor_total = 100 where id_nota_saida = %1;"
                                   "insert into nota_saida_duplicata (id_nota_saida, item, id_empresa, numero_duplicata, "
                                   "data_vencimento, valor) values (%1, 1, 1, '310/1', '2026-01-10', 30), "
                                   "(%1, 2, 1, '310/2', '2026-02-10', 50)")
                        .arg(id));
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheNotaSaidaDuplicata f(nullptr, id, 0);
        // The proposal is what is left of the total: 100 - 30 - 50 = 20.
        EXPECT_EQ(f.edValor->text(), QStringLiteral("20,00"));
        EXPECT_EQ(f.edDataVencimento->text(), plat::Hoje().toString(QStringLiteral("dd/MM/yyyy")));
        f.edNumeroDuplicata->setText(QStringLiteral("310/3"));
        f.edValor->setText(QStringLiteral("0"));
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido")});
        // Clears the refusal, so that the list compared after the header's click holds that
        // click's message alone.
        r.limpar();
        f.edValor->setText(QStringLiteral("20,00"));
        f.btSalvarClick();
        EXPECT_EQ(f.Tag, 1);
    }
    EXPECT_EQ(v(QStringLiteral("select string_agg(item || ':' || numero_duplicata || ':' || valor, ' ' order by item) "
                               "from nota_saida_duplicata")),
              "1:310/1:30.00 2:310/2:50.00 3:310/3:20.00");

    // The header refuses another once they reach the total, and opens the dialog while they are below it.
    int abertos = 0;
    // Counts the openings and answers Rejected, so an opened dialog adds no row and the count is
    // the sole trace of it.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaSaidaDuplicata"), [&](QDialog*) {
        ++abertos;
        return int(QDialog::Rejected);
    });
    TfrmDetalheNotaSaida nota(nullptr, 1, id);
    ASSERT_EQ(nota.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
    EXPECT_EQ(nota.grdDuplicatas->rowCount(), 3);
    r.esperar();
    nota.btAdicionarDuplicataClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O valor das duplicatas já atingiu o valor total da nota!")});
    EXPECT_EQ(abertos, 0);
    // The row goes behind the open form's back. The sum falls from 100 to 80, and the next click
    // opens the dialog only if the check sees the table's present rows.
    banco->executar(QStringLiteral("delete from nota_saida_duplicata where item = 3"));
    nota.btAdicionarDuplicataClick();
    EXPECT_EQ(abertos, 1);
}

}  // namespace
