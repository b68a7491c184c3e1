#pragma once
// The map's doors to the table dialogs that act on a whole sale: move (F8), join (F9), customers and
// people, and reservation. Kept apart from the map so that each door reads as one routine.
class TfrmControleMesa;

// Connects acTranferenciaMesa, acJuntarMesas, acAlteraPessoas and acReservarMesa of the map.
void LigarDialogosMapa(TfrmControleMesa& mapa);

// The doors themselves, on the map's current row; the item-entry window runs them too. The move
// returns the destination table's mes_001 when a move was confirmed (0 otherwise).
int TransferirMesa(TfrmControleMesa& mapa);
void JuntarMesas(TfrmControleMesa& mapa);
void PessoasMesa(TfrmControleMesa& mapa);
void ReservarMesa(TfrmControleMesa& mapa);
