#pragma once
// The shop before a working day: its state handlers and the handlers of its windows
// ("WShopUpgrade", "WShopUpgradeHint", "WBuyQuestion").
class TGame;
struct TGameServices;

void RegisterShop(TGameServices& services, TGame& game);
// The purchase window's buttons and the developer's purse (game/ShopPurchase.cpp).
void RegisterShopPurchase(TGameServices& services, TGame& game);
