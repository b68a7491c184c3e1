#pragma once
// The map's doors to the table dialogs that act on a whole sale: move (F8), join (F9), customers and
// people, and reservation. Kept apart from the map so that each door reads as one routine.
class TfrmControleMesa;

// Connects acTranferenciaMesa, acJuntarMesas, acAlteraPessoas and acReservarMesa of the map.
void LigarDialogosMapa(TfrmControleMesa& mapa);
// Enables them for the current cell: move on an occupied table, join and customers on an occupied
// table or tab, reservation on a free, reserved or occupied one.
void ValidarDialogosMapa(TfrmControleMesa& mapa);
