-- A card payment is announced to the MF-e validator while its sale is being closed, before the sale
-- may be recorded: such an announcement names no sale (null, which the sale reference lets through)
-- until the closing ties it to the recorded one.
alter table respostapagamentovfpe alter column venda drop not null;
