// Drop-down menus of the tool bar, operable by mouse and keyboard: the
// button opens its menu (click, Enter, Space or Down), arrows move, an
// access key or Enter chooses, Escape or a click elsewhere dismisses it.
// Choosing sends the item's command; dismissing sends command 0.
import { Command } from './commands.js';

export function renderMenu(list, items) {
  list.replaceChildren();
  for (const item of items) {
    const li = document.createElement('li');
    if (!item) {
      li.setAttribute('role', 'separator');
    } else {
      li.id = item.id;
      li.setAttribute('role', 'menuitem');
      li.tabIndex = -1;
      li.dataset.command = String(item.command);
      const amp = item.label.indexOf('&');
      if (amp >= 0) {
        const key = item.label[amp + 1];
        li.dataset.accessKey = key.toLowerCase();
        li.append(item.label.slice(0, amp));
        const u = document.createElement('u');
        u.textContent = key;
        li.append(u, item.label.slice(amp + 2));
      } else {
        li.textContent = item.label;
      }
    }
    list.append(li);
  }
}

export class MenuController {
  constructor(onCommand) {
    this.onCommand = onCommand;
    this.open = null; // { button, list }
    document.addEventListener('mousedown', (event) => {
      if (this.open && !this.open.list.contains(event.target) && event.target !== this.open.button &&
          !this.open.button.contains(event.target)) {
        this.dismiss();
      }
    });
  }

  attach(button, list) {
    button.addEventListener('click', () => {
      if (this.open?.list === list) this.dismiss();
      else this.show(button, list, false);
    });
    button.addEventListener('keydown', (event) => {
      if (event.key === 'ArrowDown') {
        event.preventDefault();
        this.show(button, list, true);
      }
    });
    list.addEventListener('click', (event) => {
      const item = event.target.closest('[role="menuitem"]');
      if (item) this.choose(item);
    });
    list.addEventListener('keydown', (event) => this.key(event));
  }

  items() {
    return [...this.open.list.querySelectorAll('[role="menuitem"]')];
  }

  show(button, list, focusFirst) {
    if (this.open) this.close();
    this.open = { button, list };
    list.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    const first = this.items()[0];
    if (focusFirst || document.activeElement === button) first?.focus();
  }

  close() {
    if (!this.open) return;
    const { button, list } = this.open;
    list.hidden = true;
    button.setAttribute('aria-expanded', 'false');
    this.open = null;
    button.focus();
  }

  choose(item) {
    this.close();
    this.onCommand(Number(item.dataset.command));
  }

  dismiss() {
    this.close();
    this.onCommand(Command.None);
  }

  key(event) {
    if (!this.open) return;
    const items = this.items();
    const at = items.indexOf(document.activeElement);
    const move = (to) => {
      event.preventDefault();
      items[(to + items.length) % items.length].focus();
    };
    switch (event.key) {
      case 'ArrowDown': return move(at + 1);
      case 'ArrowUp': return move(at < 0 ? items.length - 1 : at - 1);
      case 'Home': return move(0);
      case 'End': return move(items.length - 1);
      case 'Escape':
      case 'Tab':
        event.preventDefault();
        return this.dismiss();
      case 'Enter':
      case ' ':
        event.preventDefault();
        if (at >= 0) this.choose(items[at]);
        return undefined;
      default: {
        const match = items.find((item) => item.dataset.accessKey === event.key.toLowerCase());
        if (match) {
          event.preventDefault();
          this.choose(match);
        }
        return undefined;
      }
    }
  }
}
