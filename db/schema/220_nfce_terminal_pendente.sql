-- The terminal (its computer name) that put the sale's pending NFC-e key, set and cleared with the key.
-- An offline note lives only in that terminal's program folder: the other terminals leave it to that
-- one, whose next issue finishes it, instead of judging it by their own folders.
alter table venda add column nfce_terminal_pendente varchar(100);
