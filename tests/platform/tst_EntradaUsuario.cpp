// The application's input filter: the lock swallows input events of the whole application, and the
// keys typed meanwhile can be dropped from the queue.
#include <EntradaUsuario.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Records which events get through to an object while the application's input is locked or its key
// queue is cleared. An event sent or posted passes the application's filters before the receiver's
// event(), so a type absent from tipos was stopped on the way. The last test swaps the whole
// implementation and checks that calls through EntradaUsuario() reach it.
class Contador : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Other event types are left out so that the exact list comparisons below see just what
        // the tests send.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Timer ||
            e->type() == QEvent::User)
            tipos << e->type();
        return QObject::event(e);
    }
    QList<QEvent::Type> tipos;
};

TEST(EntradaAplicacao, BloqueioEngoleTeclasEMouseMasNaoOResto)
{
    plat::EntradaAplicacao entrada;
    Contador alvo;
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QEvent outro(QEvent::User);

    entrada.bloquear(true);
    EXPECT_TRUE(entrada.bloqueado());
    QCoreApplication::sendEvent(&alvo, &tecla);
    QCoreApplication::sendEvent(&alvo, &outro);
    EXPECT_EQ(alvo.tipos, QList<QEvent::Type>{QEvent::User});

    entrada.bloquear(false);
    QCoreApplication::sendEvent(&alvo, &tecla);
    // One KeyPress, not two: the key sent under the lock was discarded, not held for later
    // delivery.
    EXPECT_EQ(alvo.tipos, (QList<QEvent::Type>{QEvent::User, QEvent::KeyPress}));
}

TEST(EntradaAplicacao, LimparTecladoTiraAsTeclasDaFila)
{
    plat::EntradaAplicacao entrada;
    Contador alvo;
    // postEvent takes ownership and deletes the event after delivery, hence new; sendEvent above
    // can use stack events.
    QCoreApplication::postEvent(&alvo, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    QCoreApplication::postEvent(&alvo, new QEvent(QEvent::User));
    entrada.limparTeclado();
    QCoreApplication::processEvents();
    EXPECT_EQ(alvo.tipos, QList<QEvent::Type>{QEvent::User});
}

TEST(EntradaUsuario, SeamTrocaAImplementacao)
{
    struct Gravada : plat::IEntradaUsuario {
        void bloquear(bool b) override { chamadas << (b ? "B" : "D"); }
        void limparTeclado() override { chamadas << "L"; }
        void restaurarFoco() override { chamadas << "F"; }
        QStringList chamadas;
    } gravada;
    plat::IEntradaUsuario* anterior = plat::DefinirEntradaUsuario(&gravada);
    plat::EntradaUsuario().bloquear(true);
    plat::EntradaUsuario().restaurarFoco();
    EXPECT_EQ(gravada.chamadas, (QStringList{"B", "F"}));
    // Puts the earlier implementation back before the local gravada goes away.
    EXPECT_EQ(plat::DefinirEntradaUsuario(anterior), &gravada);
}

}  // namespace
