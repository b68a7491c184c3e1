// The input box seam: a responder answers in place of the box; the real box goes through the modal
// seam, OK giving what was typed and Cancel the pre-filled value.
#include <CaixaEntrada.h>
#include <EntradaTexto.h>
#include <Modal.h>

#include <QInputDialog>
#include <gtest/gtest.h>

namespace {

// Checks the text prompt from both of its ends. A responder installed through
// definirRespondedorEntradas records the request, writes its own answer and says whether it
// counts; the real box is driven by a handler registered for QInputDialog, which reads the dialog,
// types into it and picks the result code. Both hooks outlast a test's locals, so they are taken
// out at the end.
struct Respondedor : plat::IRespondedorEntradas {
    bool responder(plat::EntradaTexto& e) override
    {
        // Copied before the answer overwrites valor, so vista.valor still holds the pre-filled
        // text.
        vista = e;
        e.valor = QStringLiteral("digitado");
        return confirmar;
    }
    plat::EntradaTexto vista;
    bool confirmar = true;
};

}  // namespace

TEST(EntradaTexto, RespondedorLeLegendaETextoERespondeOuCancela)
{
    Respondedor r;
    plat::IRespondedorEntradas* anterior = plat::definirRespondedorEntradas(&r);
    EXPECT_EQ(plat::CaixaEntrada(QStringLiteral("SerialPOS"), QStringLiteral("Informe o serial do POS"), QStringLiteral("A1")),
              QStringLiteral("digitado"));
    EXPECT_EQ(r.vista.legenda, QStringLiteral("SerialPOS"));
    EXPECT_EQ(r.vista.prompt, QStringLiteral("Informe o serial do POS"));
    EXPECT_EQ(r.vista.valor, QStringLiteral("A1"));
    r.confirmar = false;
    // The responder writes "digitado" here too; its false return makes CaixaEntrada give "A1"
    // back.
    EXPECT_EQ(plat::CaixaEntrada(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("A1")), QStringLiteral("A1"));
    // The setter returns the responder it replaces; r is local and must not stay installed.
    EXPECT_EQ(plat::definirRespondedorEntradas(anterior), &r);
}

TEST(EntradaTexto, CaixaRealPeloSeloModal)
{
    plat::TCaixaEntrada caixa;
    for (const bool ok : {true, false}) {
        QString titulo, rotulo, inicial;
        plat::RegistrarManipuladorModal(QStringLiteral("QInputDialog"), [&](QDialog* d) {
            auto* i = static_cast<QInputDialog*>(d);
            titulo = i->windowTitle();
            rotulo = i->labelText();
            inicial = i->textValue();
            // Typed on the Cancel pass as well, which shows the text being dropped there.
            i->setTextValue(QStringLiteral("POS-7"));
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        plat::EntradaTexto e{QStringLiteral("SerialPOS"), QStringLiteral("Informe o serial do POS"), QStringLiteral("POS-1")};
        EXPECT_EQ(caixa.responder(e), ok);
        EXPECT_EQ(titulo, QStringLiteral("SerialPOS"));
        EXPECT_EQ(rotulo, QStringLiteral("Informe o serial do POS"));
        EXPECT_EQ(inicial, QStringLiteral("POS-1"));
        EXPECT_EQ(e.valor, ok ? QStringLiteral("POS-7") : QStringLiteral("POS-1"));
    }
    plat::LimparManipuladoresModais();
}
