#pragma once
// The waiting window's seam, recorded: each window the driver raises, whether it was modal, every
// message painted on it with the program clock's time, the shrinks before a question and the close.
// A modal window runs its procedure at once (as the real one does from its own loop); a key can be
// pressed on the window that is up. Installed while the object lives.
#include <VOZaECFJanelaMsg.h>

#include <QDateTime>
#include <QStringList>

#include <deque>
#include <vector>

namespace ecfteste {

class TelasECFGravadas : public IVOZaECFTelas {
public:
    TelasECFGravadas();
    ~TelasECFGravadas() override;
    TelasECFGravadas(const TelasECFGravadas&) = delete;
    TelasECFGravadas& operator=(const TelasECFGravadas&) = delete;

    struct Janela {
        bool modal = false;
        bool mostrada = false;
        bool fechada = false;
        int encolhida = 0;
        QStringList textos;
        std::vector<QDateTime> quando;
        TVOZaECFJanelaMsgEventos eventos;
    };

    // The program shows its main window.
    bool principalVisivel = true;
    std::deque<Janela> janelas;

    // A key pressed on the window that is up (nothing when none is).
    void teclar(quint16 tecla);
    // Whether the window up now would let itself be closed.
    bool podeFechar() const;

    bool JanelaPrincipalVisivel() const override { return principalVisivel; }
    std::unique_ptr<IVOZaECFJanelaMsg> CriarJanelaMsg(const IVOZaECFDono& dono, TVOZaECFJanelaMsgEventos eventos) override;

private:
    IVOZaECFTelas* m_anteriores;
    Janela* m_aberta = nullptr;
    friend class JanelaGravada;
};

}  // namespace ecfteste
