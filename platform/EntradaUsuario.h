#ifndef KESTRUNOVA_PLATFORM_ENTRADAUSUARIO_H
#define KESTRUNOVA_PLATFORM_ENTRADAUSUARIO_H
// The lock of the operator's keyboard and mouse while a device works on its own (card vouchers
// printing), the removal of keys typed meanwhile, and bringing the program back to the front after
// another program took it. Everything goes through one seam, so a test records the calls instead.
#include <QObject>

namespace plat {

class IEntradaUsuario {
public:
    virtual ~IEntradaUsuario() = default;
    // True: key, mouse, wheel and touch events of the whole application are swallowed until false.
    virtual void bloquear(bool bloqueia) = 0;
    // Removes the key events still waiting in the event queue.
    virtual void limparTeclado() = 0;
    // Brings the application's active window to the front.
    virtual void restaurarFoco() = 0;
};

// The application's own input filter, on the application object (no screen needed). restaurarFoco
// does nothing here; a program with windows installs one that raises its active window.
class EntradaAplicacao : public QObject, public IEntradaUsuario {
public:
    ~EntradaAplicacao() override;
    void bloquear(bool bloqueia) override;
    void limparTeclado() override;
    void restaurarFoco() override {}
    bool bloqueado() const { return m_bloqueado; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool m_bloqueado = false;
};

// Installs an implementation (not owned); nullptr returns to the application's input filter.
// Returns the previous one (nullptr when that was the built-in one).
IEntradaUsuario* DefinirEntradaUsuario(IEntradaUsuario* entrada);
IEntradaUsuario& EntradaUsuario();

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_ENTRADAUSUARIO_H
