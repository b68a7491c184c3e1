-- The ECF receipt of a sale. ecf_numero_serie: the serial number of the fiscal printer that issued
-- it (kept), since COO counters are per printer and only that printer may cancel it.
-- ecf_coo_pendente and ecf_terminal_pendente (set and cleared together): the COO the receipt takes and
-- the terminal (its computer name) printing it, written and committed before the receipt opens and
-- cleared when the sale is written back or the receipt was cancelled. A mark left by a lost
-- write-back or a stopped program is resolved on that terminal's printer before anything is printed
-- again: one receipt per sale.
alter table venda add column ecf_numero_serie varchar(30);
alter table venda add column ecf_coo_pendente integer;
alter table venda add column ecf_terminal_pendente varchar(100);
