/*
 * Picks the cash register report engine: a replacement factory held in one shared static when set,
 * else the real one.
 */
#include "CaixaRelatorios.h"

namespace caixa {

namespace {
FabricaRelatoriosCaixa& Substituta()
{
    static FabricaRelatoriosCaixa f;
    return f;
}
}  // namespace

// Implemented by the status screen's engine.
std::unique_ptr<ICaixaRelatorios> CriarRelatoriosCaixaReal(QWidget* owner);

std::unique_ptr<ICaixaRelatorios> CriarRelatoriosCaixa(QWidget* owner)
{
    if (Substituta())
        return Substituta()(owner);
    return CriarRelatoriosCaixaReal(owner);
}

FabricaRelatoriosCaixa DefinirFabricaRelatoriosCaixa(FabricaRelatoriosCaixa fabrica)
{
    // Moved out first, because the next line overwrites the shared slot.
    FabricaRelatoriosCaixa anterior = std::move(Substituta());
    Substituta() = std::move(fabrica);
    return anterior;
}

}  // namespace caixa
