/*
 * Stands in for the driver's waiting windows without drawing any: each one created adds an entry
 * to janelas, which its window object fills in and which stays readable after that object is gone.
 */
#include "TelasECFGravadas.h"

#include <Relogio.h>

namespace ecfteste {

class JanelaGravada : public IVOZaECFJanelaMsg {
public:
    JanelaGravada(TelasECFGravadas& telas, TelasECFGravadas::Janela& j) : m_telas(telas), m_j(j)
    {
        m_telas.m_aberta = &m_j;
    }
    ~JanelaGravada() override
    {
        // A window created later may have taken m_aberta over; destroying the older one must not
        // clear it.
        if (m_telas.m_aberta == &m_j)
            m_telas.m_aberta = nullptr;
    }
    void MostrarModal(const std::function<void()>& aoMostrar) override
    {
        // Set before the procedure runs, so Visivel() is already true inside it.
        m_j.modal = m_j.mostrada = true;
        aoMostrar();
    }
    void Mostrar() override { m_j.mostrada = true; }
    void Fechar() override
    {
        m_j.fechada = true;
        m_j.mostrada = false;
    }
    bool Visivel() const override { return m_j.mostrada; }
    void Pintar(const QString& texto, bool) override
    {
        m_j.textos << texto;
        m_j.quando.push_back(plat::Agora());
    }
    void Encolher() override { ++m_j.encolhida; }

private:
    TelasECFGravadas& m_telas;
    TelasECFGravadas::Janela& m_j;
};

TelasECFGravadas::TelasECFGravadas() : m_anteriores(DefinirTelasECF(this)) {}

TelasECFGravadas::~TelasECFGravadas()
{
    DefinirTelasECF(m_anteriores);
}

void TelasECFGravadas::teclar(quint16 tecla)
{
    // Fechar() leaves m_aberta set, so keys reach a closed window until its object is destroyed.
    if (m_aberta && m_aberta->eventos.aoTeclar)
        m_aberta->eventos.aoTeclar(tecla);
}

bool TelasECFGravadas::podeFechar() const
{
    return !m_aberta || !m_aberta->eventos.podeFechar || m_aberta->eventos.podeFechar();
}

std::unique_ptr<IVOZaECFJanelaMsg> TelasECFGravadas::CriarJanelaMsg(const IVOZaECFDono&, TVOZaECFJanelaMsgEventos eventos)
{
    // Growing a deque at the end leaves its elements in place, so references held by earlier
    // windows stay valid.
    janelas.emplace_back();
    janelas.back().eventos = std::move(eventos);
    return std::make_unique<JanelaGravada>(*this, janelas.back());
}

}  // namespace ecfteste
