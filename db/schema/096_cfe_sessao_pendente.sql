-- The device session of the CF-e sale command a terminal sent for this sale, written (and committed)
-- before the device gets the command and cleared when the sale is written back or the device refused
-- it. A session left here by a lost answer, a failed write-back or a stopped program is looked up on
-- the device by the sale's next issue before anything is sent again: one CF-e per sale.
alter table venda add column cfe_sessao_pendente integer;
