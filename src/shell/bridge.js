// Injected by the host at document start into the top frame of documents of our own origin, in
// the page's script world; "@LABEL@" is replaced per window. It defines the page's host object.
// It holds nothing secret: calls go as DOM events to the bridge channel, which runs in a script
// world of its own where page scripts cannot reach the host's message channel.
(function () {
  "use strict";
  if (window.top !== window || window.__LUMETTA_HOST__) return;
  var label = "@LABEL@";
  var pending = new Map();
  var callbacks = new Map();
  var nextCall = 1;
  var nextId = 1;

  window.addEventListener("lumetta-host-reply", function (event) {
    var detail = event.detail;
    if (typeof detail !== "string") return;
    var split = detail.indexOf("\n");
    var id = Number(detail.slice(0, split));
    var entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    var answer;
    try {
      answer = JSON.parse(detail.slice(split + 1));
    } catch (error) {
      return entry.reject(String(error));
    }
    if (answer.ok) entry.resolve(answer.value);
    else entry.reject(answer.error);
  });

  function invoke(command, args) {
    var body;
    try {
      body = JSON.stringify({ cmd: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    var id = nextCall++;
    return new Promise(function (resolve, reject) {
      pending.set(id, { resolve: resolve, reject: reject });
      window.dispatchEvent(new CustomEvent("lumetta-host-call", { detail: id + "\n" + body }));
    });
  }

  var host = {
    invoke: invoke,
    transformCallback: function (callback, once) {
      var id = nextId++;
      callbacks.set(id, { callback: callback, once: !!once });
      return id;
    },
    unregisterCallback: function (id) {
      callbacks.delete(id);
    },
    metadata: Object.freeze({ currentWindow: Object.freeze({ label: label }) }),
  };
  // The host delivers events through this; an unregistered id is dropped.
  Object.defineProperty(host, "__fire", {
    value: function (id, data) {
      var entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.callback(data);
    },
  });
  Object.freeze(host);
  Object.defineProperty(window, "__LUMETTA_HOST__", { value: host, enumerable: false, configurable: false, writable: false });

  // Links with target "_blank" to web, mail and phone addresses open in the system browser.
  document.addEventListener(
    "click",
    function (event) {
      var node = event.target;
      while (node && !(node.tagName === "A" || node.tagName === "a")) node = node.parentElement;
      if (!node || node.target !== "_blank") return;
      var href = node.href || "";
      if (!/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
      event.preventDefault();
      invoke("plugin:shell|open", { path: href }).catch(function () {});
    },
    true,
  );
})();
