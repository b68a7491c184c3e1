#pragma once
// The outgoing NF-e list on the fake tax authority, on the fixture of core/FixtureNFeSaidaNucleo.h
// with the shell's start.
#include "FixtureNotas.h"
#include "core/FixtureNFeSaidaNucleo.h"
#include "frmControleNotaFiscalSaida.h"

#include <ApoioFormularios.h>

#include <QTableView>

namespace testsupport {

// The list with the note of that id current.
inline void SelecionarNota(TfrmControleNotaFiscalSaida& l, int id_nota)
{
    for (int i = 0; i < l.Registros(); ++i) {
        l.cxGrid1->setCurrentIndex(l.dsConsulta->index(i, 0));
        if (l.ValorCampo(QStringLiteral("id_nota_saida")).toInt() == id_nota)
            return;
    }
    ADD_FAILURE() << "nota " << id_nota << " fora da lista";
}

class TesteNFeSaida : public TesteNFeSaidaSobre<TesteApp> {
protected:
    // The list (its constructor configures the component) with the note of id current.
    std::unique_ptr<TfrmControleNotaFiscalSaida> lista(int id_nota = 0)
    {
        auto l = std::make_unique<TfrmControleNotaFiscalSaida>(nullptr, 1);
        if (id_nota)
            selecionar(*l, id_nota);
        return l;
    }
    static void selecionar(TfrmControleNotaFiscalSaida& l, int id_nota) { SelecionarNota(l, id_nota); }
};

}  // namespace testsupport
