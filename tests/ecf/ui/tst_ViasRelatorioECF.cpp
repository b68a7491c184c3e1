// A managerial report in two copies under the offscreen waiting window: Enter on the window during
// the pause between copies ends the pause and the second copy prints.
#include "DonoECFTeste.h"

#include <Modal.h>
#include <Relogio.h>
#include <VOZaECFClass.h>
#include <frmMsgAguardeECF.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// A printer whose report operations only record.
class DriverDeRelatorio : public TVOZaECFClass {
public:
    using TVOZaECFClass::TVOZaECFClass;
    QStringList feitas;
    void AbreRelatorioGerencial(int) override { feitas << QStringLiteral("Abre"); }
    void LinhaRelatorioGerencial(const QByteArray& l, int) override
    {
        feitas << (l.count('\n') == l.size() ? QStringLiteral("Avanço") : QString::fromUtf8(l));
    }
    void FechaRelatorio() override { feitas << QStringLiteral("Fecha"); }
};

TfrmMsgAguardeECF* janelaDasVias()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmMsgAguardeECF*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

TEST(ViasRelatorioECF, EnterNaJanelaEncurtaAPausaEntreVias)
{
    ecfui::InstalarTelasECF();
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMsgAguardeECF"), [](QDialog* d) { return d->exec(); });
    QMainWindow principal;
    principal.setGeometry(100, 100, 800, 600);
    principal.show();
    // A pause of a minute on the program's clock: only Enter ends it after one message.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);

    ecfteste::DonoECFTeste dono;
    DriverDeRelatorio ecf(&dono);
    dono.driver = &ecf;
    ecf.SetPausaRelatorio(60);
    ecf.SetLinhasEntreCupons(1);
    QStringList pausas;
    ecf.OnMsgAguarde = [&](const QString& m) {
        if (!m.startsWith(QStringLiteral("Destaque")))
            return;
        pausas << m;
        if (TfrmMsgAguardeECF* j = janelaDasVias()) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(j, &e);
        }
    };
    ecf.RelatorioGerencial({QStringLiteral("TOTAL DO DIA")}, 2, 1);

    EXPECT_EQ(pausas, QStringList{QStringLiteral("Destaque a 1ª via, <ENTER> proxima, 60 seg.")});
    EXPECT_LT(relogio.agora(), QDateTime(QDate(2026, 12, 19), QTime(10, 0, 1)));
    EXPECT_EQ(ecf.feitas, (QStringList{"Fecha", "Abre", "TOTAL DO DIA\n", "Avanço", "Avanço", "TOTAL DO DIA\n", "Fecha"}));
    // the window went with the copies; what ran under it finished
    EXPECT_EQ(janelaDasVias(), nullptr);
    EXPECT_EQ(ecf.FormMsgEstado(), fmsConcluido);

    plat::DefinirRelogio(nullptr);
    plat::LimparManipuladoresModais();
    DefinirTelasECF(nullptr);
}

}  // namespace
