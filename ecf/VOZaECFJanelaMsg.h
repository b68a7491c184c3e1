#pragma once
// The seam of the waiting window: the driver base decides when a reading waits under the window,
// what it says and when it closes; the window itself (a borderless, always-on-top widget in the
// owner's colour and font) lives in the screen library, which the program installs. Without one
// installed there is no window: the procedures run as they would under it and the messages reach
// only the driver's OnMsgAguarde.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class IVOZaECFDono;

class IVOZaECFJanelaMsg {
public:
    virtual ~IVOZaECFJanelaMsg() = default;
    // Shows the window modally; a few milliseconds later, inside its loop, `aoMostrar` runs once.
    // Returns when the window has been closed.
    virtual void MostrarModal(const std::function<void()>& aoMostrar) = 0;
    virtual void Mostrar() = 0;
    virtual void Fechar() = 0;
    virtual bool Visivel() const = 0;
    // To the front and focused; sized to the text (moved back to the middle of the main window when
    // the size changes by more than 4 pixels), painted, and the application's events processed when
    // `processarEventos`.
    virtual void Pintar(const QString& texto, bool processarEventos) = 0;
    // Zero width and height, so a question asked meanwhile is not hidden.
    virtual void Encolher() = 0;
};

// What the window asks of the driver.
struct TVOZaECFJanelaMsgEventos {
    // A key pressed in the window (its character code, letters as capitals); keys are never passed on.
    std::function<void(quint16 tecla)> aoTeclar;
    // Whether the window may close now (not while the procedure runs).
    std::function<bool()> podeFechar;
};

class IVOZaECFTelas {
public:
    virtual ~IVOZaECFTelas() = default;
    // The application shows its main window (no window is raised over a program without one).
    virtual bool JanelaPrincipalVisivel() const = 0;
    virtual std::unique_ptr<IVOZaECFJanelaMsg> CriarJanelaMsg(const IVOZaECFDono& dono,
                                                             TVOZaECFJanelaMsgEventos eventos) = 0;
};

// Installs the screens (not owned); nullptr takes them away. Returns the previous ones.
IVOZaECFTelas* DefinirTelasECF(IVOZaECFTelas* telas);
IVOZaECFTelas* TelasECF();
