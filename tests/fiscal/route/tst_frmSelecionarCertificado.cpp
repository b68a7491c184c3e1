// The certificate selection dialog as the store back-end's window: the store's certificates in its
// table, OK on a row picks it, Cancelar picks none.
#include <Modal.h>
#include <VOZaDFeSSL.h>
#include <frmSelecionarCertificado.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// New() returns a pointer to an entry of the list, which is then filled in place. The two entries
// cover a company with a 14-digit number and a person with an 11-digit one.
void Preencher(TListaCertificados& lista)
{
    const char* nomes[][3] = {{"EMPRESA A LTDA", "11222333000181", "1A2B"}, {"FULANO DE TAL", "52998224725", "3C4D"}};
    for (const auto& n : nomes) {
        TDadosCertificado* d = lista.New();
        d->RazaoSocial = QString::fromLatin1(n[0]);
        d->CNPJ = QString::fromLatin1(n[1]);
        d->NumeroSerie = QString::fromLatin1(n[2]);
        // The 59 seconds show that the table cuts the time to minutes without rounding: 20:59:59
        // appears as 20:59.
        d->DataVenc = QDateTime(QDate(2035, 12, 31), QTime(20, 59, 59));
    }
}

}  // namespace

TEST(frmSelecionarCertificado, EscolhaECancelamento)
{
    TListaCertificados lista;
    Preencher(lista);
    TSeletorCertificadoDialogo seletor;
    // The same selector serves both passes, confirming first, so a choice left over from the first
    // would show up as a wrong result in the cancelled one.
    for (const bool confirmar : {true, false}) {
        int vistos = 0;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmSelecionarCertificado"), [&](QDialog* d) {
            ++vistos;
            auto* f = qobject_cast<TfrmSelecionarCertificado*>(d);
            EXPECT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle().toStdString(), "Selecione um Certificado");
            EXPECT_EQ(f->lbTexto->text().toStdString(), "Selecione o Certificado que deseja utilizar:");
            EXPECT_EQ(f->grdCertificados->rowCount(), 2);
            EXPECT_EQ(f->grdCertificados->item(1, 0)->text().toStdString(), "FULANO DE TAL");
            EXPECT_EQ(f->grdCertificados->item(1, 2)->text().toStdString(), "3C4D");
            EXPECT_EQ(f->grdCertificados->item(1, 3)->text().toStdString(), "31/12/2035 20:59");
            // The second row is chosen so that the returned index, 1, differs from that of the
            // first row.
            f->grdCertificados->selectRow(1);
            (confirmar ? f->btnOk : f->btnCancelar)->click();
            return f->result();
        });
        // The result is the zero-based position in lista, or -1 when cancelled, so 0 is a valid
        // choice and not a refusal.
        EXPECT_EQ(seletor.Selecionar(QStringLiteral("Selecione um Certificado"),
                                     QStringLiteral("Selecione o Certificado que deseja utilizar:"), lista),
                  confirmar ? 1 : -1);
        EXPECT_EQ(vistos, 1);
    }
    // The handler holds references to variables of the loop, so it is removed before another test
    // can trigger it.
    plat::LimparManipuladoresModais();
}
