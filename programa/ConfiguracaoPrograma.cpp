/*
 * Builds the settings form, attaches the test and fiscal tools before showing it, and refreshes
 * the main window afterwards unless AVisivel is set.
 */
#include "ConfiguracaoPrograma.h"

#include "FerramentasFiscaisConfiguracao.h"
#include "ServicosECFPrograma.h"

#include <ChavePAF.h>
#include <ChavePAFECF.h>
#include <PainelTesteECF.h>
#include <PainelTesteTEF.h>
#include <PainelTestesDispositivos.h>
#include <frmConfiguracao.h>
#include <frmMenu.h>

#include <Modal.h>
#include <Sql.h>

namespace programa {

void AbrirConfiguracao(TfrmMenu* menu, bool AVisivel)
{
    {
        TfrmConfiguracao f(menu, false, -1, AVisivel);
        LigarTestesDispositivos(f, menu);
        LigarFerramentasFiscais(f);
        LigarTesteTEF(f);
        LigarTesteECF(f, NovoServicosECF());
        LigarChavePAFECF(f, VerificarChavePAF);
        plat::ExecModal(&f);
    }
    if (AVisivel)
        return;
    // The inner block has already destroyed the form; the query is reopened before the layout call
    // that depends on its row.
    if (menu->qrEmpresa) {
        menu->qrEmpresa->fechar();
        menu->qrEmpresa->abrir();
    }
    menu->AlternaLojaRestaurante();
}

}  // namespace programa
