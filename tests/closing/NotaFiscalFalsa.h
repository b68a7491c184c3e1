/*
 * Each validator the installed factory makes takes its answers from a ValidadorFalso owned by the
 * test and records its calls there, so the test can change the answers midway and still read the
 * calls once the validator is gone.
 */
#pragma once
// The MF-e validator of the tests: it accepts, refuses or fails each announcement as the test says,
// and keeps what it was handed.
#include "NotaFiscalPagamento.h"

#include <Abortar.h>

#include <QList>
#include <QString>
#include <memory>

namespace testsupport {

struct ValidadorFalso {
    enum class Resposta { Aceita, Recusa, Erro };
    bool mfe = true;
    Resposta resposta = Resposta::Aceita;
    QString erro;
    qint64 proximoId = 101;

    struct Chamada {
        plat::Decimal vICMS;
        plat::Decimal vTotalVenda;
        int nFilial = 0;
        int nNumeroVenda = 0;
        int tamanhoLista = 0;
    };
    QList<Chamada> chamadas;
    // Equal to `liberados` once every validator made has been destroyed.
    int criados = 0;
    int liberados = 0;
};

class NotaFiscalFalsa : public fechamento::INotaFiscalPagamento {
public:
    explicit NotaFiscalFalsa(ValidadorFalso& v) : m_v(v) { ++m_v.criados; }
    ~NotaFiscalFalsa() override { ++m_v.liberados; }

    bool UtilizaMFe() const override { return m_v.mfe; }
    bool EnviarPagamento(const plat::Decimal& vICMS, const plat::Decimal& vTotalVenda, int nFilial, int nNumeroVenda,
                         QList<qint64>& IdPagamentos) override
    {
        // Recorded before the answer is chosen, so refused and failing calls count too.
        m_v.chamadas.append({vICMS, vTotalVenda, nFilial, nNumeroVenda, int(IdPagamentos.size())});
        switch (m_v.resposta) {
        case ValidadorFalso::Resposta::Aceita:
            // The caller must have appended an entry first: the id overwrites the last one, 101 on
            // the first acceptance, then 102.
            IdPagamentos.last() = m_v.proximoId++;
            return true;
        case ValidadorFalso::Resposta::Recusa:
            return false;
        case ValidadorFalso::Resposta::Erro:
            throw plat::Erro(m_v.erro);
        }
        return false;
    }

private:
    ValidadorFalso& m_v;
};

// Installs the fake validator for the life of the object.
class InstalarValidadorFalso {
public:
    explicit InstalarValidadorFalso(ValidadorFalso& v)
    {
        // `v` is captured by reference, so it must outlive this object.
        m_anterior = fechamento::DefinirFabricaNotaFiscalPagamento(
            [&v] { return std::unique_ptr<fechamento::INotaFiscalPagamento>(new NotaFiscalFalsa(v)); });
    }
    ~InstalarValidadorFalso() { fechamento::DefinirFabricaNotaFiscalPagamento(m_anterior); }

private:
    fechamento::FabricaNotaFiscalPagamento m_anterior;
};

}  // namespace testsupport
